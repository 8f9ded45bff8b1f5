// Feeds arbitrary bytes to the self-extracting stub as its own program file: the ELF image-end
// reader locates the archive, and the bundle is unpacked for real into a new folder in a
// private scratch folder. Checks: the archive found is a non-empty tail of the input; every
// refusal carries a message; an unpacked bundle names a member it wrote and the folder lies in
// the scratch folder; and whether unpacking worked or not, nothing is left behind once the
// result is dropped.
#include "scratchfolder.h"
#include "platform/stub/bundleunpacker.h"
#include "platform/stub/elfimageend.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

/// The bundle's own file name: the member the stub would start.
constexpr const char* BundleName = "Show.exe";

const std::filesystem::path& scratchFolder() { return slidora::fuzz::scratchFolder("stub"); }

bool isEmptyFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    return std::filesystem::is_empty(folder, ec) && !ec;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace slidora::stub;
    const std::span<const std::uint8_t> bundle(data, size);
    const ElfImageEnd image = findElfImageEnd(bundle);
    check(image.ok ? image.end <= size : !image.message.empty());
    const BundleArchive located = locateBundleArchive(bundle);
    check(located.ok == (image.ok && image.end < size));
    if (!located.ok) {
        check(!located.message.empty());
        return 0;
    }
    check(!located.archive.empty() &&
          located.archive.data() + located.archive.size() == data + size);

    {
        const UnpackedBundle unpacked = unpackBundle(bundle, BundleName, scratchFolder());
        if (unpacked.folder) {
            check(unpacked.folder->path().parent_path() == scratchFolder());
            check(std::filesystem::is_regular_file(unpacked.folder->path() / unpacked.programName));
        } else {
            check(!unpacked.message.empty());
            check(isEmptyFolder(scratchFolder()));
        }
    }
    check(isEmptyFolder(scratchFolder()));
    return 0;
}
