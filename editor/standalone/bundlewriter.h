#pragma once
// Writing the stand-alone bundle: the self-extracting stub followed by an LHA archive of the
// show's files. The build calls the writer through BundleWriter, so the program can hand it
// any implementation (the stub's own library, or the archive writer below).

#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace slidora {

struct BundleMember {
    std::string name;             ///< bare file name in the archive (stored upper-cased)
    std::filesystem::path source; ///< the file whose bytes the member holds
};

struct BundleResult {
    bool ok = false;
    std::string message; ///< why the bundle could not be written, when !ok
};

/// Writes `target` as the stub at `stub` followed by an archive of `members`, in order, and
/// makes it executable. The target may exist; it is replaced. On failure the target may hold
/// a partial bundle: the caller removes it.
using BundleWriter = std::function<BundleResult(const std::filesystem::path& target,
                                                const std::filesystem::path& stub,
                                                std::span<const BundleMember> members)>;

/// The stub's own bundle writer: the stub, then "-lh5-" members (stored when that is not
/// smaller), written beside the target and renamed over it when whole, with the run bit.
/// Every member must be readable.
BundleResult writeBundleWithStub(const std::filesystem::path& target,
                                 const std::filesystem::path& stub,
                                 std::span<const BundleMember> members);

} // namespace slidora
