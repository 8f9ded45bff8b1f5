// Feeds arbitrary bytes to the show document reader. Besides memory errors it checks the
// reader's promises: never more than 500 records, records only with a usable status, one
// motion per record, and a document written from what was read (with its extension block)
// reads back the same.
#include "model/showdocument.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void touchText(const slidora::TSlideRecord& r) {
    for (auto text :
         {r.ImageFile.view(), r.AudioFile.view(), r.TextFontName.view(), r.CaptionText.view()})
        check(slidora::recordTextToUtf8(text).size() >= text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const slidora::ShowDocumentRead read = slidora::parseShowDocument({data, size});
    check(read.records.size() <= static_cast<std::size_t>(slidora::MaxSlides));
    check(read.hasShow() || read.records.empty());
    check(read.ok() || !read.message.empty());
    for (const auto& r : read.records) touchText(r);

    check(read.extension.slides.size() == read.records.size());

    if (read.hasShow()) {
        const auto bytes = slidora::serializeShowDocument(read.records);
        check(bytes.size() == slidora::ShowDocumentHeaderSize + read.records.size() * 824);
        const slidora::ShowDocumentRead again = slidora::parseShowDocument(bytes);
        check(again.ok() && again.records.size() == read.records.size());
        check(again.records.empty() ||
              std::memcmp(again.records.data(), read.records.data(), bytes.size() - 23) == 0);
        // Saved with what came after the records, the show reopens with the same settings.
        const auto withBlock = slidora::serializeShowDocument(read.records, read.extension);
        const slidora::ShowDocumentRead reopened = slidora::parseShowDocument(withBlock);
        check(reopened.ok() && reopened.extension == read.extension);
    }
    return 0;
}
