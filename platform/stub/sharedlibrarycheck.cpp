/*
 * Finds out which shared libraries a program lacks by running its own dynamic loader in tracing
 * mode. The loader's path is read from the ELF program headers, the loader runs in a child whose
 * output is captured through a pipe, and the listing is parsed line by line into names and paths.
 * A library without a path is a missing one. Failures to ask yield an empty listing, which looks
 * the same as nothing missing.
 */
#include "platform/stub/sharedlibrarycheck.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace slidora::stub {

namespace {

constexpr std::uint32_t PtInterp = 3;
constexpr std::size_t MaxListing = 1 << 20;

// The lowest byte comes first: 0x34 0x12 gives 0x1234. Nothing is checked against the span here,
// so callers must have proved that `at + size` lies inside it.
std::uint64_t readLe(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t(bytes[at + i]) << (8 * i);
    return value;
}

struct LibraryHint {
    std::string_view prefix;
    std::string_view provides;
};

// What the player links beyond the base every desktop has, and the Debian package of each.
constexpr std::array<LibraryHint, 14> Hints{{
    {"libQt6Widgets", "Qt 6 Widgets (Debian: libqt6widgets6)"},
    {"libQt6Gui", "Qt 6 GUI (Debian: libqt6gui6)"},
    {"libQt6Core", "Qt 6 Core (Debian: libqt6core6)"},
    {"libQt6DBus", "Qt 6 D-Bus (Debian: libqt6dbus6)"},
    {"libSDL2", "SDL2 (Debian: libsdl2-2.0-0)"},
    {"libsndfile", "libsndfile (Debian: libsndfile1)"},
    {"libturbojpeg", "libjpeg-turbo (Debian: libturbojpeg0)"},
    {"libjpeg", "libjpeg-turbo (Debian: libjpeg62-turbo)"},
    {"libpng", "libpng (Debian: libpng16-16)"},
    {"libtiff", "libtiff (Debian: libtiff6)"},
    {"libheif", "libheif (Debian: libheif1)"},
    {"libavif", "libavif (Debian: libavif15)"},
    {"libwebp", "libwebp (Debian: libwebp7)"},
    {"libstdc++", "the GNU C++ runtime (Debian: libstdc++6)"},
}};

} // namespace

std::string elfInterpreter(std::span<const std::uint8_t> file) {
    constexpr std::size_t HeaderSize = 64;
    // Only class 2 (64-bit) and data encoding 1 (little-endian) pass, as the offsets below hold
    // for that layout alone. The literal is split because "\x7fE" would take the E as another hex
    // digit.
    if (file.size() < HeaderSize || std::memcmp(file.data(), "\x7f" "ELF", 4) != 0 || file[4] != 2 ||
        file[5] != 1)
        return {};
    const std::uint64_t table = readLe(file, 0x20, 8);
    const std::uint64_t entrySize = readLe(file, 0x36, 2);
    const std::uint64_t count = readLe(file, 0x38, 2);
    // Dividing the remaining bytes avoids an overflow in count * entrySize. With a 1000-byte file,
    // a table at 64 and entries of 56 bytes, 936 / 56 allows 16 entries and a count of 17 is
    // refused. The minimum of 56 also rules out a division by zero and keeps every field read
    // below inside its entry.
    if (entrySize < 56 || table > file.size() || count > (file.size() - table) / entrySize) return {};
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t entry = std::size_t(table + i * entrySize);
        if (readLe(file, entry, 4) != PtInterp) continue;
        const std::uint64_t offset = readLe(file, entry + 8, 8);
        const std::uint64_t size = readLe(file, entry + 32, 8);
        // Comparing with what is left after the offset, not adding the two values, keeps huge
        // numbers from wrapping round and passing.
        if (offset > file.size() || size > file.size() - offset || size == 0) return {};
        std::string path(reinterpret_cast<const char*>(file.data() + offset), std::size_t(size));
        // The segment's size counts the terminating NUL, which must not become part of the path.
        path.resize(std::strlen(path.c_str())); // up to its terminator
        return path;
    }
    return {};
}

std::vector<LoadedLibrary> librariesInListing(std::string_view listing) {
    // Lines read "\tname => path (address)", "\tname => not found", or, for the loader and
    // the virtual library, "\tpath (address)" without an arrow.
    std::vector<LoadedLibrary> libraries;
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
        const std::size_t arrow = line.find(" => ");
        if (arrow == std::string_view::npos) continue;
        std::string_view name = line.substr(0, arrow);
        while (!name.empty() && (name.front() == '\t' || name.front() == ' ')) name.remove_prefix(1);
        // "\tlibpng16.so.16 => /usr/lib/libpng16.so.16 (0x7f00)" gives the name before the arrow
        // and the path after its four characters, cut at " (". A path without an address is kept
        // whole, since substr() accepts npos.
        std::string_view where = line.substr(arrow + 4);
        if (where.starts_with("not found")) where = {};
        else where = where.substr(0, where.find(" ("));
        if (!name.empty()) libraries.push_back({std::string(name), std::string(where)});
    }
    return libraries;
}

std::vector<std::string> missingInListing(std::string_view listing) {
    std::vector<std::string> missing;
    for (const LoadedLibrary& library : librariesInListing(listing))
        if (library.path.empty()) missing.push_back(library.name);
    return missing;
}

std::vector<std::string> missingSharedLibraries(const std::string& program,
                                                const std::string& interpreter) {
    return missingInListing(loaderListing(program, interpreter));
}

std::string loaderListing(const std::string& program, const std::string& interpreter) {
    // Checked before forking, so a static program, whose interpreter is empty, costs no process.
    if (interpreter.empty() || ::access(interpreter.c_str(), X_OK) != 0) return {};
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return {};
    }
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        // The loader's complaints are dropped so they do not reach the user's terminal; without
        // /dev/null the child carries on with the inherited standard error.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDERR_FILENO);
        // The loader's tracing mode, as ldd uses it: every library with where it was found,
        // or "not found", and nothing run.
        ::setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);
        const char* argv[] = {interpreter.c_str(), program.c_str(), nullptr};
        ::execv(interpreter.c_str(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string listing;
    char chunk[4096];
    for (;;) {
        // The end of the listing shows as 0 once the child has ended, which works only because the
        // parent closed its own write end first.
        const ssize_t n = ::read(pipeEnds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the limit the output is still read but dropped: a child facing a full pipe would
        // block, and the wait below would never finish.
        if (listing.size() < MaxListing) listing.append(chunk, std::size_t(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    // Reaps the child so that no zombie remains. The status is not looked at, so whatever was
    // printed is returned even if the loader failed.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return listing;
}

std::string describeMissingLibrary(const std::string& soname) {
    // The first matching prefix wins, so the version in the name does not matter: "libtiff.so.6"
    // becomes "libtiff.so.6, part of libtiff (Debian: libtiff6)". A name with no hint is returned
    // as it is.
    for (const LibraryHint& hint : Hints)
        if (std::string_view(soname).starts_with(hint.prefix))
            return soname + ", part of " + std::string(hint.provides);
    return soname;
}

} // namespace slidora::stub
