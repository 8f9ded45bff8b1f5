// Feeds arbitrary bytes to the reader of the desktop's shared thumbnails, which other
// programs write. Checks: an entry is taken only with the expected stamp and within the size
// limit; what was taken, written again with that stamp, reads back with the same pixels.
#include "editor/tiles/thumbnailcache.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace slidora;

void check(bool condition) {
    if (!condition) std::abort();
}

const ThumbnailStamp Stamp{"file:///tmp/fuzz/picture.jpg", 1700000000, 12345};
constexpr int MaxSide = 256;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<CachedThumbnail> read = readThumbnailData(bytes, Stamp, MaxSide);
    if (!read) return 0;
    check(!read->image.isNull());
    check(read->image.width() <= MaxSide && read->image.height() <= MaxSide);
    check(read->original.isEmpty() || (read->original.width() > 0 && read->original.height() > 0));
    const QByteArray again = thumbnailPng(read->image, Stamp, read->original);
    check(!again.isEmpty());
    const std::optional<CachedThumbnail> reread = readThumbnailData(again, Stamp, MaxSide);
    check(reread.has_value());
    check(reread->original == read->original);
    const QImage::Format format =
        read->image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    check(reread->image.convertToFormat(format) == read->image.convertToFormat(format));
    return 0;
}
