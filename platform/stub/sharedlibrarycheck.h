#pragma once
// Before the stub starts the player it asks the system's dynamic loader which of the player's
// shared libraries this machine lacks, so that a show that cannot start names what to install
// instead of ending with the loader's terse message. The loader itself answers (its tracing
// mode, as ldd uses it), so the search follows exactly the rules it will apply when the player
// starts: the same paths, cache and environment.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slidora::stub {

/// The dynamic loader an ELF program names (its PT_INTERP), or empty for a static program or
/// bytes that are not a 64-bit little-endian ELF program.
std::string elfInterpreter(std::span<const std::uint8_t> file);

/// One library of a program as the dynamic loader resolves it.
struct LoadedLibrary {
    std::string name; ///< as the program or another library names it (its soname)
    std::string path; ///< where the loader found it; empty when it was not found
};

/// The libraries in `loaderListing` (the loader's tracing output), in its order; the loader
/// itself and the kernel's virtual library are left out.
std::vector<LoadedLibrary> librariesInListing(std::string_view loaderListing);

/// The libraries named "=> not found" in `loaderListing`.
std::vector<std::string> missingInListing(std::string_view loaderListing);

/// Runs `interpreter program` in the loader's tracing mode and returns its listing; empty
/// when the loader cannot be asked.
std::string loaderListing(const std::string& program, const std::string& interpreter);

/// Runs `interpreter program` in the loader's tracing mode and returns the libraries it cannot find. Empty when
/// every library is found or when the loader cannot be asked (then starting will tell).
std::vector<std::string> missingSharedLibraries(const std::string& program,
                                                const std::string& interpreter);

/// One line for the user about a missing library: its name and what provides it.
std::string describeMissingLibrary(const std::string& soname);

} // namespace slidora::stub
