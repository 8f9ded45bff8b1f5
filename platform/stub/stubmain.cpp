// The self-extracting stub of a stand-alone show. It unpacks the LHA archive appended to its
// own program file into a new private folder "~XXXXXXX.TMP" in the temporary folder ($TMPDIR,
// else /tmp) and starts the member named like the bundle's file, with that folder as its
// working folder and the bundle's arguments. A portable show's libraries get their own names
// back and the player is started against them.
//
// The stub replaces itself with the player (exec) rather than waiting for it: the player
// removes its unpacked folder itself when it ends, so the stub has nothing left to do, and this
// way the player gets the bundle's process, terminal, signals and exit status directly. Any
// failure is reported on standard error with a non-zero exit, and what was unpacked is removed.

#include "platform/stub/bundleunpacker.h"
#include "platform/stub/mappedfile.h"
#include "platform/stub/portablerun.h"
#include "platform/stub/sharedlibrarycheck.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* OwnProgramFile = "/proc/self/exe";

/// The path of the running program file, for its name; empty when the system cannot tell.
std::string ownProgramPath() {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::read_symlink(OwnProgramFile, ec);
    return ec ? std::string() : path.string();
}

int report(const std::string& who, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", who.c_str(), message.c_str());
    return EXIT_FAILURE;
}

/// Names the shared libraries the unpacked program needs and this machine lacks; empty when
/// nothing is missing (or the loader cannot tell, and starting will).
std::string missingLibrariesMessage(const std::string& program) {
    using namespace slidora::stub;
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

} // namespace

int main(int argc, char** argv) {
    using namespace slidora::stub;
    const std::string ownPath = ownProgramPath();
    const std::string bundleName = std::filesystem::path(ownPath).filename().string();
    const std::string who = !bundleName.empty()              ? bundleName
                            : argc > 0 && argv[0] != nullptr ? argv[0]
                                                             : "slidora1";
    if (ownPath.empty())
        return report(who, std::string("cannot find the program's own file in ") + OwnProgramFile);

    // The file as it runs, not by its name: the name may already point elsewhere.
    MappedFileOpen image = MappedFile::open(OwnProgramFile);
    if (!image.file)
        return report(who, image.message);
    UnpackedBundle unpacked = unpackBundle(image.file->bytes(), bundleName, temporaryFolder());
    if (!unpacked.folder)
        return report(who, "cannot unpack: " + unpacked.message);

    const std::string program = (unpacked.folder->path() / unpacked.programName).string();
    std::vector<char*> arguments;
    arguments.push_back(const_cast<char*>(program.c_str()));
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);

    if (::fchdir(unpacked.folder->descriptor()) != 0)
        return report(who, "cannot enter " + unpacked.folder->path().string() + ": " +
                               std::strerror(errno));
    const PortableRun portable = restoreRuntimeNames(*unpacked.folder, unpacked.members);
    if (!portable.message.empty())
        return report(who, portable.message);
    if (portable.portable)
        useFolderRuntime(unpacked.folder->path().string());
    if (const std::string missing = missingLibrariesMessage(program); !missing.empty())
        return report(who, missing);
    ::execv(program.c_str(), arguments.data());
    // Still here: the member could not be started; the folder is removed on return.
    return report(who, "cannot start " + program + ": " + std::strerror(errno));
}
