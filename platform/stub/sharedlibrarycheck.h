#pragma once
// Before the stub starts the player it asks the system's dynamic loader which of the player's
// shared libraries this machine lacks, so that a show that cannot start names what to install
// instead of ending with the loader's terse message. The loader itself answers (its tracing
// mode, as ldd uses it), so the search follows exactly the rules it will apply when the player
// starts: the same paths, cache and environment.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace slidora::stub {

/// The dynamic loader an ELF program names (its PT_INTERP), or empty for a static program or
/// bytes that are not a 64-bit little-endian ELF program.
std::string elfInterpreter(std::span<const std::uint8_t> file);

/// The libraries named "=> not found" in `loaderListing` (the loader's tracing output).
std::vector<std::string> missingInListing(std::string_view loaderListing);

/// Runs `interpreter program` in the loader's tracing mode and returns the libraries it cannot find. Empty when
/// every library is found or when the loader cannot be asked (then starting will tell).
std::vector<std::string> missingSharedLibraries(const std::string& program,
                                                const std::string& interpreter);

/// One line for the user about a missing library: its name and what provides it.
std::string describeMissingLibrary(const std::string& soname);

} // namespace slidora::stub
