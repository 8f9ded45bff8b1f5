/*
 * Reports a message on standard error first and then, if a display is set, through one desktop
 * program. That program is looked up on the PATH, given arguments in its own syntax and run as a
 * child process that is waited for. Failures on the desktop side are silent, since the text has
 * already been written to standard error.
 */
#include "platform/stub/desktopnotice.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstdlib>

// POSIX leaves this declaration to the program. The child gets the whole environment, so the
// notice program finds the display and session settings.
extern char** environ;

namespace slidora::stub {

namespace {

/// notify-send reads its body as markup.
std::string escapeMarkup(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '&': escaped += "&amp;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

/// `text` with its lines broken between words at `width` columns: xmessage shows each line as
/// it is, and a long one runs off the screen.
std::string wrapped(const std::string& text, std::size_t width) {
    std::string result;
    std::size_t column = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // find_first_of() gives npos after the last separator; min() turns that into the end of
        // the text.
        const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
        const std::string word = text.substr(start, end - start);
        if (column > 0 && column + 1 + word.size() > width) {
            result += '\n';
            column = 0;
        } else if (column > 0) {
            result += ' ';
            ++column;
        }
        result += word;
        column += word.size();
        if (end < text.size() && text[end] == '\n') {
            result += '\n';
            column = 0;
        }
        start = end + 1;
    }
    return result;
}

// Returns an absolute path, or an empty string when no folder has an executable regular file of
// that name.
std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // `start` ends one past the size, after the last entry has been handled; with `<=` an empty
    // last entry is visited too, and skipped below.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/')
            continue; // a relative entry would depend on where the show was started
        const std::string candidate = folder + "/" + program;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// A variable that is set but empty counts as no display.
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return true;
    return false;
}

void runAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    // argv borrows the strings' storage, so `program` and `arguments` must stay unchanged until
    // the exec. It is built before the fork, leaving the child nothing but execve() and _exit() to
    // call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        ::execve(program.c_str(), argv.data(), environ);
        ::_exit(127);
    }
    int status = 0;
    // Waiting again after a signal keeps the promise to return only when the notice has ended, and
    // collects the child so that no zombie stays.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

// The program's own name is not included; runAndWait() puts it in front as argv[0].
std::vector<std::string> noticeArguments(const std::string& program, const std::string& title,
                                         const std::string& text) {
    // "--" ends the options, so a title or text starting with '-' is not taken for one.
    if (program == "notify-send")
        return {"--urgency=critical", "--app-name=" + title, "--", title, escapeMarkup(text)};
    if (program == "zenity")
        return {"--error", "--no-markup", "--title=" + title, "--text=" + text};
    if (program == "kdialog")
        return {"--title", title, "--error", text};
    // xmessage has no end-of-options marker: the text starts with a word, never with '-'.
    return {"-center", "-buttons", "OK", "Show " + title + ":\n\n" + wrapped(text, 72)};
}

void tellUser(const std::string& who, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", who.c_str(), text.c_str());
    std::fflush(stderr);
    if (!hasDisplay())
        return;
    for (const std::string& program : noticePrograms()) {
        const std::string found = findOnPath(program);
        if (found.empty())
            continue;
        runAndWait(found, noticeArguments(program, who, text));
        return;
    }
}

} // namespace slidora::stub
