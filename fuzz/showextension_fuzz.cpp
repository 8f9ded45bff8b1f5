// Feeds arbitrary bytes to the reader of the extension block (the transitions, pan-and-zoom
// and music after a show's records). The first byte is the show's slide count, the rest the
// block. Besides memory errors it checks the reader's promises: one motion per slide whatever
// the status, nothing taken from a damaged block, and a block written from what was read
// reads back the same.
#include "model/showextension.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t slides = data[0];
    const slidora::ExtensionRead read = slidora::parseExtensionBlock({data + 1, size - 1}, slides);
    check(read.extension.slides.size() == slides);
    if (read.status != slidora::ExtensionStatus::Ok) {
        check(read.extension.isEmpty());
        check(read.status == slidora::ExtensionStatus::None || !read.message.empty());
        return 0;
    }
    for (const slidora::SlideMotion& m : read.extension.slides) {
        if (m.transition)
            check(m.transition->durationMs >= slidora::MinTransitionMs &&
                  m.transition->durationMs <= slidora::MaxTransitionMs);
        if (m.panZoom)
            for (const auto& f : {m.panZoom->start, m.panZoom->end})
                check(f.scale >= slidora::MinPanZoomScale && f.scale <= 1.0 && f.centreX >= 0 &&
                      f.centreX <= 1 && f.centreY >= 0 && f.centreY <= 1);
    }
    const slidora::ShowMusic& music = read.extension.music;
    check(music == music.clamped());
    for (const std::string& track : music.tracks)
        check(!track.empty() && track.find('\0') == std::string::npos);
    const auto bytes = slidora::serializeExtensionBlock(read.extension, slides);
    check(bytes.size() <= slidora::MaxExtensionBlockBytes);
    const slidora::ExtensionRead again = slidora::parseExtensionBlock(bytes, slides);
    check(again.status == (bytes.empty() ? slidora::ExtensionStatus::None : slidora::ExtensionStatus::Ok));
    check(again.extension == read.extension);
    return 0;
}
