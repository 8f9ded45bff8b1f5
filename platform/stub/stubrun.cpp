#include "platform/stub/stubrun.h"

#include "platform/stub/bundleunpacker.h"
#include "platform/stub/desktopnotice.h"
#include "platform/lha/lhamemberheader.h"
#include "platform/stub/mappedfile.h"
#include "platform/stub/playerhandover.h"
#include "platform/stub/playerprocess.h"
#include "platform/stub/portablerun.h"
#include "platform/stub/sharedlibrarycheck.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace slidora::stub {

namespace {

constexpr const char* OwnProgramFile = "/proc/self/exe";

/// The path of the running program file, for its name; empty when the system cannot tell.
std::string ownProgramPath() {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::read_symlink(OwnProgramFile, ec);
    return ec ? std::string() : path.string();
}

/// A path that names exactly the open file `fd` of this process, for other processes too.
std::string descriptorPath(int fd) {
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
}

/// Names the shared libraries the unpacked program needs and this machine lacks; empty when
/// nothing is missing (or the loader cannot tell, and starting will).
std::string missingLibrariesMessage(const std::string& program) {
    MappedFileOpen file = MappedFile::open(program);
    if (!file.file)
        return {};
    const std::vector<std::string> missing =
        missingSharedLibraries(program, elfInterpreter(file.file->bytes()));
    if (missing.empty())
        return {};
    std::string message = "the show cannot start: this machine lacks these shared libraries:";
    for (const std::string& library : missing)
        message += "\n  " + describeMissingLibrary(library);
    return message + "\nInstall them with the system's package manager.";
}

bool mountedNoExec(const std::filesystem::path& folder) {
    struct statvfs info {};
    return ::statvfs(folder.c_str(), &info) == 0 && (info.f_flag & ST_NOEXEC) != 0;
}

std::string startFailure(const PlayerEnd& end, const std::filesystem::path& parent) {
    if ((end.startError == EACCES || end.startError == EPERM) && mountedNoExec(parent))
        return "cannot start the show: the temporary folder " + parent.string() +
               " does not allow programs to run (it is mounted noexec); set TMPDIR to a "
               "folder that does";
    return std::string("cannot start the show's player: ") + std::strerror(end.startError);
}

/// What to tell the user about a player that ended badly; empty when it ended as it should.
std::string playerFailure(const PlayerEnd& end) {
    std::string what;
    if (end.exited && end.exitCode == 127)
        what = "the show's player could not start";
    else if (end.signal != 0 && !end.signalForwarded)
        what = std::string("the show's player stopped unexpectedly (") +
               strsignal(end.signal) + ")";
    if (what.empty() || end.errorTail.empty())
        return what;
    return what + ":\n" + end.errorTail;
}

/// The names a portable show's runtime list gives, as they are stored in the archive.
std::vector<std::string> listedRuntimeMembers(UnpackFolder& folder) {
    std::vector<std::string> stored;
    const UniqueFd list = folder.openWritten(RuntimeListName);
    if (!list.valid())
        return stored;
    std::string text;
    char chunk[4096];
    ssize_t n = 0;
    while (text.size() < (1u << 20) && (n = ::read(list.get(), chunk, sizeof chunk)) > 0)
        text.append(chunk, std::size_t(n));
    for (const std::string& name : parseRuntimeList(text))
        stored.push_back(lha::upperCaseAscii(name));
    return stored;
}

/// What the player needs before it can start, first: its program, and in a portable show the
/// runtime list and the libraries it names (the list is small and read ahead in memory).
std::vector<std::string> membersThePlayerNeeds(const BundleUnpacking& unpacking) {
    std::vector<std::string> first = {unpacking.programName()};
    if (const auto list = unpacking.peek(RuntimeListName, 1u << 20)) {
        first.emplace_back(RuntimeListName);
        for (const std::string& name :
             parseRuntimeList(std::string_view(reinterpret_cast<const char*>(list->data()), list->size())))
            first.push_back(lha::upperCaseAscii(name));
    }
    return first;
}

/// Whether the unpacked program waits for the stub's word (see playerhandover.h).
bool programAwaitsHandOver(int programFd) {
    MappedFileOpen program = MappedFile::open(descriptorPath(programFd));
    return program.file && awaitsHandOver(program.file->bytes());
}

class Stub {
public:
    Stub(int argc, char** argv, const StubHooks& hooks) : mArgc(argc), mArgv(argv), mHooks(hooks) {
        const std::string ownPath = ownProgramPath();
        mBundleName = std::filesystem::path(ownPath).filename().string();
        mWho = !mBundleName.empty()             ? mBundleName
               : argc > 0 && argv[0] != nullptr ? argv[0]
                                                : "slidora1";
    }

    int run() {
        if (mBundleName.empty())
            return fail(std::string("cannot find the program's own file in ") + OwnProgramFile);
        mParent = temporaryFolder();
        if (std::string problem = checkTemporaryParent(mParent); !problem.empty())
            return fail(problem);
        catchTerminationSignals();
        // A player that has ended while it waits for the stub's word must not end the stub.
        ::signal(SIGPIPE, SIG_IGN);
        if (!startUnpacking())
            return EXIT_FAILURE;
        const int status = start();
        if (mUnpacking) {
            mUnpacking->stop(); // when the start failed before everything was out
            mUnpacking->withFolder([](UnpackFolder& folder) { folder.removeAll(); });
            mUnpacking.reset();
        }
        if (const int signal = receivedSignal(); signal != 0)
            endBySignal(signal);
        return status;
    }

private:
    int fail(const std::string& message) {
        tellUser(mWho, message);
        return EXIT_FAILURE;
    }

    bool startUnpacking() {
        // The file as it runs, not by its name: the name may already point elsewhere.
        MappedFileOpen image = MappedFile::open(OwnProgramFile);
        if (!image.file) {
            fail(image.message);
            return false;
        }
        mImage = std::move(image.file);
        UnpackOptions options;
        options.stop = receivedSignalFlag();
        std::string message;
        mUnpacking = BundleUnpacking::prepare(mImage->bytes(), mBundleName, mParent, options, message);
        if (mUnpacking)
            mUnpacking->launch(membersThePlayerNeeds(*mUnpacking));
        if (!mUnpacking) {
            if (const int signal = receivedSignal(); signal != 0)
                endBySignal(signal);
            fail("cannot unpack: " + message);
            return false;
        }
        return true;
    }

    /// Unpacking failed: whatever was written goes, and the user hears why (or the signal that
    /// stopped it ends the stub).
    int unpackFailure() {
        mUnpacking->stop();
        const std::string message = mUnpacking->message();
        // Everything, also what a player started early may have left there.
        mUnpacking->withFolder([](UnpackFolder& folder) { folder.removeAll(); });
        mUnpacking.reset();
        if (const int signal = receivedSignal(); signal != 0)
            endBySignal(signal);
        return fail("cannot unpack: " + message);
    }

    /// What the player needs before it can start: its program, and in a portable show the
    /// libraries of its runtime list under their own names.
    bool unpackWhatThePlayerNeeds(PortableRun& portable) {
        if (!mUnpacking->waitFor({mUnpacking->programName()}))
            return false;
        if (!mUnpacking->holds(RuntimeListName))
            return true;
        if (!mUnpacking->waitFor({std::string(RuntimeListName)}))
            return false;
        const std::vector<std::string> listed =
            mUnpacking->withFolder([](UnpackFolder& folder) { return listedRuntimeMembers(folder); });
        if (!mUnpacking->waitFor(listed))
            return false;
        portable = mUnpacking->withFolder([&](UnpackFolder& folder) {
            return restoreRuntimeNames(folder, mUnpacking->members());
        });
        return true;
    }

    int start() {
        PortableRun portable;
        if (!unpackWhatThePlayerNeeds(portable))
            return unpackFailure();
        if (!portable.message.empty())
            return fail(portable.message);
        const std::filesystem::path& folderPath = mUnpacking->folderPath();
        if (mHooks.beforeStart)
            mHooks.beforeStart(folderPath);
        const UniqueFd program = mUnpacking->withFolder([&](UnpackFolder& folder) {
            return folder.stillAtItsPath() ? folder.openWritten(mUnpacking->programName()) : UniqueFd();
        });
        if (!program.valid())
            return fail("cannot start the show: its unpacked folder " + folderPath.string() +
                        " was replaced by someone else");

        PlayerStart player;
        player.programFd = program.get();
        player.folderFd = mUnpacking->withFolder([](UnpackFolder& folder) { return folder.descriptor(); });
        player.arguments.push_back((folderPath / mUnpacking->programName()).string());
        for (int i = 1; i < mArgc; ++i)
            player.arguments.emplace_back(mArgv[i]);
        // Resolved once here, so the player finds the same folder whatever its own folder is.
        player.environment.emplace_back("TMPDIR", mParent.string());
        if (portable.portable) // also for the library check below, which asks the loader
            useFolderRuntime(folderPath.string());
        // Asked while the rest of the show is still being written.
        if (const std::string missing = missingLibrariesMessage(descriptorPath(program.get()));
            !missing.empty())
            return fail(missing);
        if (programAwaitsHandOver(program.get()))
            return startBeforeUnpacked(player);
        if (!mUnpacking->finish())
            return unpackFailure();
        return endOf(runPlayer(player));
    }

    /// Starts a player that waits for the stub's word, and gives the word once the whole show
    /// is out; when it never will be, the player hears the pipe close and ends.
    int startBeforeUnpacked(PlayerStart& player) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            if (!mUnpacking->finish())
                return unpackFailure();
            return endOf(runPlayer(player));
        }
        UniqueFd wordRead(ends[0]), word(ends[1]);
        player.handOverFd = wordRead.get();
        StartedPlayer started = startPlayer(player);
        wordRead.reset();
        const bool unpacked = started.started && mUnpacking->finish();
        if (unpacked) {
            [[maybe_unused]] const ssize_t written = ::write(word.get(), &UnpackedByte, 1);
        } else {
            mUnpacking->stop(); // no more is written while the player ends
        }
        word.reset();
        const PlayerEnd end = waitForPlayer(started);
        if (!unpacked && started.started)
            return unpackFailure();
        return endOf(end);
    }

    int endOf(const PlayerEnd& end) {
        if (!end.started)
            return fail(startFailure(end, mParent));
        if (const std::string failure = playerFailure(end); !failure.empty())
            tellUser(mWho, failure);
        return end.exited ? end.exitCode : 128 + end.signal;
    }

    int mArgc;
    char** mArgv;
    const StubHooks& mHooks;
    std::string mBundleName;
    std::string mWho;
    std::filesystem::path mParent;
    std::optional<MappedFile> mImage;
    std::unique_ptr<BundleUnpacking> mUnpacking;
};

} // namespace

int runStub(int argc, char** argv, const StubHooks& hooks) {
    return Stub(argc, argv, hooks).run();
}

} // namespace slidora::stub
