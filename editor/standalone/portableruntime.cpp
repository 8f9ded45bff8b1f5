/*
 * Works out which shared libraries a portable show must carry. It asks the system's dynamic loader
 * what each binary and plug-in would load, drops what a desktop is expected to have, and gathers
 * the rest once per name. The first problem ends the search with an error text, and the file list
 * may then be partly filled, so callers must check the result before using it.
 */
#include "editor/standalone/portableruntime.h"

#include "editor/standalone/standalonebuild.h"
#include "platform/stub/mappedfile.h"
#include "platform/stub/sharedlibrarycheck.h"

#include <array>
#include <set>

namespace slidora {

namespace fs = std::filesystem;

namespace {

// Entries are prefixes and case matters: "libX" covers libX11.so.6 but not libxcb.so.1, while
// "libm.so" leaves out libmvec.so.1. The array size must match the number of entries, because a
// spare slot would be an empty prefix, which fits every name.
constexpr std::array<std::string_view, 34> BasePrefixes{
    // the C runtime and the loader
    "ld-linux", "libc.so", "libm.so", "libpthread.so", "libdl.so", "librt.so", "libresolv.so",
    "libutil.so", "linux-vdso",
    // the C++ runtime
    "libstdc++.so", "libgcc_s.so",
    // X11 and Wayland clients
    "libX", "libxcb", "libxkbcommon", "libwayland-",
    // fontconfig and FreeType, and what they load
    "libfontconfig.so", "libfreetype.so", "libexpat.so", "libz.so", "libbrotli", "libbz2.so",
    "libuuid.so",
    // GL
    "libGL", "libEGL.so", "libOpenGL.so", "libGLX", "libGLdispatch.so", "libdrm.so", "libgbm.so",
    // the sound servers' clients
    "libasound.so", "libpulse", "libpipewire", "libjack.so", "libsystemd.so",
};

std::string interpreterOf(const fs::path& binary) {
    stub::MappedFileOpen file = stub::MappedFile::open(binary.string());
    // A file that cannot be opened counts as naming no loader, so the search goes on with the next
    // one.
    if (!file.file) return {};
    return stub::elfInterpreter(file.file->bytes());
}

/// The loader to ask about a shared library, which names none: the one a program names.
std::string systemInterpreter(const std::vector<fs::path>& binaries) {
    for (const fs::path& binary : binaries)
        if (std::string interpreter = interpreterOf(binary); !interpreter.empty()) return interpreter;
    return {};
}

} // namespace

bool isDesktopBaseLibrary(std::string_view soname) {
    for (std::string_view prefix : BasePrefixes)
        if (soname.starts_with(prefix)) return true;
    return false;
}

PortableRuntime collectPortableRuntime(const std::vector<fs::path>& binaries,
                                       const std::vector<fs::path>& plugins) {
    PortableRuntime runtime;
    std::vector<fs::path> all = binaries;
    all.insert(all.end(), plugins.begin(), plugins.end());
    // Found once and used for every file, since a plug-in is a shared library and need not name a
    // loader.
    const std::string interpreter = systemInterpreter(all);
    if (interpreter.empty()) {
        runtime.error = "cannot find the system's dynamic loader";
        return runtime;
    }
    // Names already taken, shared by all binaries: a library that two of them need is listed once.
    std::set<std::string> names;
    for (const fs::path& binary : all) {
        const std::string listing = stub::loaderListing(binary.string(), interpreter);
        if (listing.empty()) {
            runtime.error = "cannot list the libraries of " + binary.string();
            return runtime;
        }
        for (const stub::LoadedLibrary& library : stub::librariesInListing(listing)) {
            // The base test comes first, so a desktop library is skipped even if it has no path
            // here.
            if (isDesktopBaseLibrary(library.name) || !names.insert(library.name).second) continue;
            if (library.path.empty()) {
                runtime.error = library.name + ", which " + binary.filename().string() +
                                " needs, is not installed here";
                return runtime;
            }
            // Stored under the name the loader looks for, whatever file the link points to.
            runtime.files.push_back(fs::path(library.path).parent_path() / library.name);
        }
    }
    // Loading a plug-in does not list the plug-in itself, so it is added here unless its file name
    // is already taken.
    for (const fs::path& plugin : plugins)
        if (names.insert(plugin.filename().string()).second) runtime.files.push_back(plugin);
    return runtime;
}

PortableRuntime portableRuntimeFor(const fs::path& dataFolder, const fs::path& qtPluginFolder) {
    // The X11 plug-in also serves Wayland desktops, through XWayland.
    const fs::path plugin = qtPluginFolder / "platforms" / "libqxcb.so";
    std::error_code ec;
    if (!fs::is_regular_file(plugin, ec)) return {{}, "the toolkit's plug-in " + plugin.string() + " is missing"};
    // The two data files are only examined for what they need; they are not added to the list
    // themselves.
    return collectPortableRuntime({dataFolder / PlayerDataFile, dataFolder / LibraryDataFile}, {plugin});
}

} // namespace slidora
