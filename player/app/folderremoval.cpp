/*
 * Hands the removal of a folder to a shell that outlives the player. scheduleFolderRemoval()
 * writes nothing until isUnpackedShowFolder() has accepted the folder, then puts the script there
 * and passes it to startDetached(). Nobody waits for the script, so a true result says nothing of
 * whether the folder went.
 */
#include "player/app/folderremoval.h"


#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>

extern char** environ;

namespace slidora::player {

namespace {

std::filesystem::path canonicalOrEmpty(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? std::filesystem::path() : canonical;
}

/// Starts `argv` in a new session with no terminal input, and does not wait for it: a
/// grandchild, so that it never becomes a zombie of ours and outlives us.
bool startDetached(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        // The first child ends here and is reaped below, so the caller waits only briefly.
        if (::fork() != 0) ::_exit(0);
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool isUnpackedShowFolder(const std::filesystem::path& folder,
                          const std::filesystem::path& temporaryParent) {
    // For "/tmp/~0A1B2C3.TMP/" filename() is empty and parent_path() drops just the slash, which
    // would also make lstat() follow a link.
    std::filesystem::path path = folder;
    if (!path.has_filename()) path = path.parent_path(); // a trailing separator
    if (!stub::isUnpackFolderName(path.filename().string())) return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // Both parents are resolved, so a temporary folder reached through a link still matches; the
    // empty check keeps two failed lookups from comparing equal.
    const std::filesystem::path parent = canonicalOrEmpty(path.parent_path());
    return !parent.empty() && parent == canonicalOrEmpty(temporaryParent);
}

// Signal 0 only tests whether the process exists, every 0.1 s. The script normally goes with the
// folder, and -f keeps the last rm quiet about that.
std::string removalScript() {
    return "while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done; rm -rf -- \"$2\"\n"
           "\n"
           "rm -f -- \"$0\"\n";
}

bool scheduleFolderRemoval(const std::filesystem::path& folder, pid_t pid,
                           const std::filesystem::path& temporaryParent) {
    if (!isUnpackedShowFolder(folder, temporaryParent)) return false;
    std::filesystem::path target = std::filesystem::absolute(folder);
    if (!target.has_filename()) target = target.parent_path();
    const std::filesystem::path script = target / RemovalScriptName;
    {
        // The flush shows a failed write before the shell starts, and the block closes the file
        // first.
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << removalScript();
        if (!out.flush()) return false;
    }
    return startDetached({"/bin/sh", script.string(), std::to_string(pid), target.string()});
}

} // namespace slidora::player
