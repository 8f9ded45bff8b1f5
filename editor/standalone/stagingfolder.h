#pragma once
// The private working folder of one stand-alone build: "~XXXXYYY.TMP" in the temporary
// folder, created in one step with access for its owner only, so no other user can read the
// show or plant files or links in it, and removed with everything in it when the build ends.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace slidora {

/// Draws a name "~" + four and three upper-case hexadecimal digits + `suffix` (".TMP");
/// the second number stays below FFF.
std::string drawTemporaryName(std::uint32_t first, std::uint32_t second, const char* suffix);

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
};

} // namespace slidora
