#pragma once
// The private working folder of one stand-alone build: "~XXXXYYY.TMP" in the temporary
// folder, created in one step with access for its owner only, so no other user can read the
// show or plant files or links in it, and removed with everything in it when the build ends.
//
// A build that is killed cannot remove it, so the folder holds a marker file that its build
// keeps locked while it runs: a later build removes marked folders whose lock is free (see
// exportdebris.h). Unpacked shows, whose folders have the same form, have no marker.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace slidora {

/// Draws a name "~" + four and three upper-case hexadecimal digits + `suffix` (".TMP");
/// the second number stays below FFF.
std::string drawTemporaryName(std::uint32_t first, std::uint32_t second, const char* suffix);

/// The marker file in a build's working folder.
inline constexpr std::string_view StagingMarkerName = ".slidora-export";

/// Returns two random numbers for the name; tests replace it to force a clash.
using NameNumbers = std::function<std::pair<std::uint32_t, std::uint32_t>()>;
NameNumbers randomNameNumbers();

class StagingFolder {
public:
    /// Creates a fresh folder in `base`. A name that is taken (by a folder, a file or a
    /// link) is never reused: another is drawn, up to a bound.
    explicit StagingFolder(const std::filesystem::path& base, NameNumbers numbers = {});
    ~StagingFolder(); ///< removes the folder and all it holds; failures are ignored
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    bool ok() const { return !mPath.empty(); }
    const std::string& error() const { return mError; }
    const std::filesystem::path& path() const { return mPath; }

private:
    std::filesystem::path mPath;
    std::string mError;
    int mMarker = -1; ///< the marker file, locked while the build runs
};

} // namespace slidora
