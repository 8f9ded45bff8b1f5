/*
 * Gives unpacked libraries back the mixed-case names that a list in the same folder records. The
 * list is read through the folder's descriptor and split into names, and each file is then looked
 * up under the upper-cased form of its name and renamed. A separate step points the environment at
 * the folder, for processes started afterwards.
 */
#include "platform/stub/portablerun.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace slidora::stub {

namespace {

constexpr std::size_t MaxListBytes = 1 << 20;

std::string upperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

bool isListableName(std::string_view name) {
    // The names come from a file and are used for renaming, so anything that could lead out of the
    // folder is refused. The explicit length 3 keeps the NUL in the set of forbidden characters.
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string readListFile(int folder) {
    const int fd = ::openat(folder, std::string(RuntimeListName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char chunk[4096];
    ssize_t n = 0;
    // The limit is checked before each read, so the text may exceed it by less than one chunk.
    while (text.size() < MaxListBytes && (n = ::read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, std::size_t(n));
    ::close(fd);
    return text;
}

} // namespace

std::string runtimeList(const std::vector<std::string>& fileNames) {
    std::string text;
    for (const std::string& name : fileNames) text += name + "\n";
    return text;
}

std::vector<std::string> parseRuntimeList(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline still counts: substr(0, npos) took all of it, and the text
        // becomes empty to end the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (isListableName(line)) names.emplace_back(line);
    }
    return names;
}

PortableRun restoreRuntimeNames(UnpackFolder& folder, const std::vector<std::string>& members) {
    PortableRun run;
    bool listed = false;
    for (const std::string& member : members) listed = listed || member == RuntimeListName;
    if (!listed) return run;
    run.portable = true;
    for (const std::string& name : parseRuntimeList(readListFile(folder.descriptor()))) {
        // For "libpng16.so.16" the stored file is "LIBPNG16.SO.16". The first rename that fails
        // stops the loop, and names already restored stay so.
        const std::string stored = upperAscii(name);
        if (stored == name) continue; // already its own name
        if (std::string error = folder.renameFile(stored, name); !error.empty()) {
            run.message = "cannot prepare the show's libraries: " + error;
            return run;
        }
    }
    return run;
}

void useFolderRuntime(const std::string& folder) {
    const char* current = std::getenv("LD_LIBRARY_PATH");
    // The colon is added only before a non-empty value, because the loader reads an empty element
    // of the search path as the current directory.
    const std::string path = current != nullptr && *current != '\0' ? folder + ":" + current : folder;
    ::setenv("LD_LIBRARY_PATH", path.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM_PLUGIN_PATH", folder.c_str(), 1);
}

} // namespace slidora::stub
