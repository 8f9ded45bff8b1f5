// Feeds arbitrary bytes to the player's slide list reader and checks its limits: at most 1000
// records, records only when the list is whole or marked damaged, and a faithful rewrite.
#include "model/slidelistfile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const slidora::SlideListRead read = slidora::parseSlideList({data, size});
    check(read.records.size() <= static_cast<std::size_t>(slidora::MaxSlideListRecords));
    check(read.ok() || read.damaged() || read.records.empty());
    check(read.ok() || !read.message.empty());
    if (read.ok()) check(read.records.size() == static_cast<std::size_t>(read.announcedCount));
    for (const auto& r : read.records) {
        check(r.ImageFile.view().size() <= 255);
        (void)slidora::recordTextToUtf8(r.AudioFile.view());
    }

    check(read.extension.slides.size() == read.records.size());
    if (read.ok() && read.records.size() <= 500) {
        // The builder writes at most 500 records; with its extension block, the same list.
        const auto withBlock = slidora::serializeSlideList(read.records, read.extension);
        const slidora::SlideListRead reopened = slidora::parseSlideList(withBlock);
        check(reopened.ok() && reopened.extension == read.extension);
    }

    if (read.ok() || read.damaged()) {
        const auto bytes = slidora::serializeSlideList(read.records);
        const slidora::SlideListRead again = slidora::parseSlideList(bytes);
        check(again.ok() && again.records.size() == read.records.size());
        check(again.records.empty() ||
              std::memcmp(again.records.data(), read.records.data(), bytes.size() - 23) == 0);
    }
    return 0;
}
