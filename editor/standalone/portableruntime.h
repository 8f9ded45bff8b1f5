#pragma once
// What a portable stand-alone show carries besides the show: the shared libraries that the
// player, the imaging library and the toolkit's platform plug-in load, as this machine resolves
// them, except the base that every Linux desktop has. With them a show plays on a desktop
// without Qt 6 or the picture libraries; the stub starts the player against them.
//
// No toolkit: the dynamic loader itself is asked (its tracing mode), so the set follows the
// same search the player's start will.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace slidora {

/// The C and C++ runtimes and the loader, the X11 and Wayland client libraries, fontconfig
/// and FreeType with what they load, GL, and the sound servers' clients: present on every
/// desktop, and tied to its drivers and servers, so never packed.
bool isDesktopBaseLibrary(std::string_view soname);

struct PortableRuntime {
    std::vector<std::filesystem::path> files; ///< each library once, by its soname's file
    std::string error;                        ///< why the runtime is incomplete; empty when ok
    bool ok() const { return error.empty(); }
};

/// The libraries `binaries` (programs, libraries, plug-ins) load beyond the base, followed by
/// the binaries that are plug-ins (`plugins`) themselves. Fails when the loader cannot be asked
/// or a library cannot be found.
PortableRuntime collectPortableRuntime(const std::vector<std::filesystem::path>& binaries,
                                       const std::vector<std::filesystem::path>& plugins);

/// The runtime of the player and imaging library in `dataFolder` (slidora2.dat, slidora3.dat)
/// with the X11 platform plug-in from the toolkit's plug-in folder `qtPluginFolder`.
PortableRuntime portableRuntimeFor(const std::filesystem::path& dataFolder,
                                   const std::filesystem::path& qtPluginFolder);

} // namespace slidora
