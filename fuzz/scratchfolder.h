#pragma once
// A private folder for a fuzz target's files, made on first use and removed when the run
// ends: targets that read from disk write each input there.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace slidora::fuzz {

namespace detail {
inline std::filesystem::path gScratchFolder;

inline void removeScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(gScratchFolder, ignored);
}
} // namespace detail

/// `/tmp/slidora-NAME-fuzz-XXXXXX`, the same folder on every call of one run.
inline const std::filesystem::path& scratchFolder(const char* name) {
    if (detail::gScratchFolder.empty()) {
        std::string pattern = std::string("/tmp/slidora-") + name + "-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        detail::gScratchFolder = pattern;
        std::atexit(detail::removeScratchFolder);
    }
    return detail::gScratchFolder;
}

} // namespace slidora::fuzz
