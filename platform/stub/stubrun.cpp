#include "platform/stub/stubrun.h"

#include "platform/stub/bundleunpacker.h"
#include "platform/stub/desktopnotice.h"
#include "platform/stub/mappedfile.h"
#include "platform/stub/playerprocess.h"
#include "platform/stub/portablerun.h"
#include "platform/stub/sharedlibrarycheck.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
        if (!unpack())
            return EXIT_FAILURE;
        const int status = start();
        mUnpacked.folder->removeAll();
        if (const int signal = receivedSignal(); signal != 0)
            endBySignal(signal);
        return status;
    }

private:
    int fail(const std::string& message) {
        tellUser(mWho, message);
        return EXIT_FAILURE;
    }

    bool unpack() {
        // The file as it runs, not by its name: the name may already point elsewhere.
        MappedFileOpen image = MappedFile::open(OwnProgramFile);
        if (!image.file) {
            fail(image.message);
            return false;
        }
        UnpackOptions options;
        options.stop = receivedSignalFlag();
        mUnpacked = unpackBundle(image.file->bytes(), mBundleName, mParent, options);
        if (const int signal = receivedSignal(); signal != 0) {
            mUnpacked = {}; // removes what was written
            endBySignal(signal);
        }
        if (!mUnpacked.folder) {
            fail("cannot unpack: " + mUnpacked.message);
            return false;
        }
        return true;
    }

    int start() {
        UnpackFolder& folder = *mUnpacked.folder;
        PortableRun portable = restoreRuntimeNames(folder, mUnpacked.members);
        if (!portable.message.empty())
            return fail(portable.message);
        if (mHooks.beforeStart)
            mHooks.beforeStart(folder.path());
        const UniqueFd program = folder.openWritten(mUnpacked.programName);
        if (!folder.stillAtItsPath() || !program.valid())
            return fail("cannot start the show: its unpacked folder " + folder.path().string() +
                        " was replaced by someone else");

        PlayerStart player;
        player.programFd = program.get();
        player.folderFd = folder.descriptor();
        player.arguments.push_back((folder.path() / mUnpacked.programName).string());
        for (int i = 1; i < mArgc; ++i)
            player.arguments.emplace_back(mArgv[i]);
        // Resolved once here, so the player finds the same folder whatever its own folder is.
        player.environment.emplace_back("TMPDIR", mParent.string());
        if (portable.portable) // also for the library check below, which asks the loader
            useFolderRuntime(folder.path().string());
        if (const std::string missing = missingLibrariesMessage(descriptorPath(program.get()));
            !missing.empty())
            return fail(missing);

        const PlayerEnd end = runPlayer(player);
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
    UnpackedBundle mUnpacked;
};

} // namespace

int runStub(int argc, char** argv, const StubHooks& hooks) {
    return Stub(argc, argv, hooks).run();
}

} // namespace slidora::stub
