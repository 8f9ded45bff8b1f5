#include "stubtestsupport.h"

#include "platform/lha/crc16.h"
#include "platform/lha/lhamemberheader.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace slidora::stub::test {

std::filesystem::path stubProgram() {
    return SLIDORA_STUB_PROGRAM;
}

Bytes stubBytes() {
    return lha::test::readFile(stubProgram());
}

Bytes standInPlayer() {
    return lha::test::bytesOf("#!/bin/sh\n"
                              "{ pwd -P; printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' "
                              "\"$a\"; done; } > \"$SLIDORA_STUB_RECORD\"\n"
                              "printf '%s\\n' \"$TMPDIR\" > \"$SLIDORA_STUB_RECORD.tmpdir\"\n"
                              "exit 7\n");
}

// The message lands between single quotes in the script, so it must not contain a single quote
// itself.
Bytes failingPlayer(const std::string& message, int code) {
    return lha::test::bytesOf("#!/bin/sh\necho '" + message + "' >&2\nexit " +
                              std::to_string(code) + "\n");
}

Bytes storedMember(const std::string& name, const Bytes& contents) {
    lha::LhaMemberHeader header;
    header.method = std::string(lha::MethodStored);
    // Stored data is not compressed, so both sizes are the length of the contents, which has to
    // fit in 32 bits.
    header.packedSize = header.originalSize = static_cast<std::uint32_t>(contents.size());
    header.dosTime = lha::test::SampleDosTime;
    header.name = name;
    header.crc = lha::Crc16::of(contents);
    Bytes bytes = lha::serializeMemberHeader(header);
    bytes.insert(bytes.end(), contents.begin(), contents.end());
    return bytes;
}

void writeProgram(const std::filesystem::path& path, const Bytes& bytes) {
    lha::test::writeFile(path, bytes);
    // Replaces the whole mode, so the file ends up as exactly 0700 whatever the umask gave it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

namespace {

/// The most memory the process has held so far (VmHWM), in kilobytes; 0 once it has ended.
long residentHighWaterKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    // Reached when the file could not be opened (the process is reaped) or has no VmHWM line (it
    // has ended but is not reaped yet).
    return 0;
}

} // namespace

RunResult runProgram(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& environment,
                     const RunOptions& options) {
    std::vector<std::string> environmentText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // An inherited entry gives way to a new one of the same name. The "=" belongs to the
        // comparison, so setting TMPDIR drops "TMPDIR=/tmp" but keeps "TMPDIR2=x".
        const bool replaced =
            std::any_of(environment.begin(), environment.end(),
                        [&](const auto& v) { return entry.rfind(v.first + "=", 0) == 0; });
        if (!replaced)
            environmentText.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        environmentText.push_back(name + "=" + value);

    std::vector<std::string> argumentText{program.string()};
    argumentText.insert(argumentText.end(), arguments.begin(), arguments.end());
    // The result points into the strings themselves, so the vector passed in must stay alive and
    // unchanged until posix_spawn has returned.
    auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> result;
        for (auto& t : texts)
            result.push_back(t.data());
        result.push_back(nullptr);
        return result;
    };
    std::vector<char*> argv = pointers(argumentText);
    std::vector<char*> envp = pointers(environmentText);

    // A writable array, because mkstemp replaces the X's in place with the name it chose.
    char errorPath[] = "/tmp/slidora-stub-stderr-XXXXXX";
    const int errorFd = ::mkstemp(errorPath);
    RunResult result;
    if (errorFd < 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A file rather than a pipe: the child can write any amount without blocking, although nothing
    // is read until it has ended.
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!options.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder.c_str());
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        const auto deadline = std::chrono::steady_clock::now() + options.deadline;
        int status = 0;
        for (;;) {
            const pid_t ended = ::waitpid(pid, &status, WNOHANG);
            if (ended == pid || (ended < 0 && errno != EINTR))
                break;
            // The kill is sent once; the loop then goes on until waitpid reaps the child, so a
            // timed-out run reports signal 9 and exit code -1.
            if (std::chrono::steady_clock::now() > deadline && !result.timedOut) {
                result.timedOut = true;
                ::kill(pid, SIGKILL);
            }
            // The maximum keeps earlier samples when a later one is 0 because the child has just
            // ended. A program that ends before the first sample leaves 0.
            result.maxResidentKb = std::max(result.maxResidentKb, residentHighWaterKb(pid));
            if (options.whileRunning)
                options.whileRunning(pid);
            ::usleep(5000);
        }
        // A script ending with "exit 7" gives exitCode 7 and signal 0; a child ended by SIGKILL
        // gives -1 and 9.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    ::close(errorFd);
    std::ifstream in(errorPath);
    result.standardError.assign(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
    ::unlink(errorPath);
    return result;
}

std::vector<std::string> listFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives no particular order, so sorting makes the result comparable
    // with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool isTempFolderName(const std::string& name) {
    // One tilde, seven digits and four characters of ".TMP" make 12. The search starts after the
    // tilde and must first stop at index 8, the dot: "~1A2B3C4.TMP" passes, "~1a2B3C4.TMP" stops
    // at index 2.
    return name.size() == 12 && name.front() == '~' && name.ends_with(".TMP") &&
           name.find_first_not_of("0123456789ABCDEF", 1) == 8;
}

mode_t modeOf(const std::filesystem::path& path) {
    // Zeroed first, so a path that stat cannot read gives mode 0. A symbolic link gives the mode
    // of its target.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

StubSandbox::StubSandbox() {
    std::filesystem::create_directories(tempFolder());
    std::filesystem::create_directories(bundleFolder());
    std::filesystem::create_directories(mDir.path("sources"));
}

std::filesystem::path StubSandbox::source(const std::string& name, const Bytes& contents) const {
    const std::filesystem::path path = mDir.path("sources") / name;
    lha::test::writeFile(path, contents);
    return path;
}

RunResult StubSandbox::run(const std::filesystem::path& bundle,
                           const std::vector<std::string>& arguments,
                           const RunOptions& options) const {
    return runProgram(bundle, arguments,
                      {{"TMPDIR", tempFolder().string()},
                       {"SLIDORA_STUB_RECORD", recordFile().string()}},
                      options);
}

} // namespace slidora::stub::test
