/*
 * Turns slide pictures into tiles and stores them in the show document, and wraps packed DIB
 * blocks as BMP files so that the ordinary decoder can read them. makeSlideThumb and
 * drawSlideThumb first refresh screenBitsPerPixel and tilePixelRatio, because tileForFile takes
 * both from the members rather than from arguments. Load progress goes out as mPhoto's own signal
 * and comes back through the connection made in watchProgress, which sets photoBusy.
 */
#include "editor/show/slidethumbs.h"
#include "imaging/codecs/byteorder.h"

#include "editor/show/slidetile.h"
#include "imaging/codecs/bmpcodec.h"
#include "platform/table/tiletable.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>


namespace slidora {

// The tile maker's reduced decode covers what the photo control's thumbnail loads cover.
static_assert(TileDecodeCoverWidth == Photo::ThumbnailCoverWidth &&
              TileDecodeCoverHeight == Photo::ThumbnailCoverHeight);

namespace {

using imaging::le16;
using imaging::le32;

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t BiBitfields = 3, BiAlphaBitfields = 6;

void putLe16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void putLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

// Offset of the pixel bits inside a packed DIB: header, colour table and bit-field masks.
// A biClrUsed of 0 means the full table for 8 bits or less, as the format defines it.
std::optional<std::uint64_t> pixelOffset(std::span<const std::uint8_t> block) {
    // Twelve bytes cover the size field and the core header's bit count at offset 10. The next
    // check keeps the declared header inside the block, so the later reads at fixed offsets stay
    // in bounds.
    if (block.size() < 12) return std::nullopt;
    const std::uint64_t header = le32(block, 0);
    if (header < 12 || header > block.size()) return std::nullopt;
    if (header == 12) { // OS/2 core header: 3-byte colour entries, always the full table
        const std::uint32_t bits = le16(block, 10);
        // At 8 bits this gives 12 + 3 × 256 = 780; above 8 bits there is no table and the pixels
        // start at 12.
        return header + (bits <= 8 ? 3u * (1u << bits) : 0u);
    }
    if (header < 40) return std::nullopt;
    const std::uint32_t bits = le16(block, 14), compression = le32(block, 16);
    // Held in 64 bits so that 4 * colours cannot wrap for a huge count; bmpFileFromPackedDib then
    // rejects an offset beyond the block.
    const std::uint64_t used = le32(block, 32);
    std::uint64_t colours = used != 0 ? used : (bits <= 8 ? (1u << bits) : 0u);
    std::uint64_t masks = 0;
    // Masks follow the header only when it is 40 bytes long; larger headers hold them inside. A
    // 32-bit BI_BITFIELDS block without a colour table thus gives 40 + 12 = 52.
    if (header == 40 && compression == BiBitfields) masks = 12;
    if (header == 40 && compression == BiAlphaBitfields) masks = 16;
    return header + masks + 4 * colours;
}

QImage toQImage(const imaging::Image& image) {
    // The view borrows the pixels of `image` without copying them, so it must not outlive the
    // call; the conversion gives the result its own memory and drops alpha.
    const QImage view(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                      image.height, image.width * 4, QImage::Format_ARGB32);
    return view.convertToFormat(QImage::Format_RGB32); // a deep copy
}

QString trimmedText(std::string_view bytes) { return recordText(bytes).trimmed(); }

int defaultScreenDepth(const QWidget* window) {
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}

qreal defaultDevicePixelRatio(const QWidget* window) {
    if (window) return window->devicePixelRatioF();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace

std::vector<std::uint8_t> bmpFileFromPackedDib(std::span<const std::uint8_t> block) {
    const std::optional<std::uint64_t> offset = pixelOffset(block);
    const std::uint64_t total = FileHeaderSize + block.size();
    // The limit on the total also makes both 32-bit casts below lossless, since the offset is no
    // larger than the block.
    if (!offset || *offset > block.size() || total > 0xFFFFFFFFu) return {};
    std::vector<std::uint8_t> file;
    file.reserve(total);
    file.push_back('B');
    file.push_back('M');
    putLe32(file, std::uint32_t(total));
    putLe16(file, 0);
    putLe16(file, 0);
    putLe32(file, std::uint32_t(FileHeaderSize + *offset));
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

std::optional<QImage> pictureFromPackedDib(std::span<const std::uint8_t> block) {
    const std::vector<std::uint8_t> file = bmpFileFromPackedDib(block);
    if (file.empty()) return std::nullopt;
    const imaging::DecodeResult decoded = imaging::decodeBmp(file);
    if (!decoded.ok()) return std::nullopt;
    return toQImage(decoded.image);
}

SlideThumbs::SlideThumbs(Photo& photo)
    : readScreenDepth(defaultScreenDepth), readDevicePixelRatio(defaultDevicePixelRatio),
      mPhoto(photo) {
    // The control is watched like any other, which is how the progress that tileForFile emits on
    // it reaches photoBusy.
    watchProgress(photo);
}

// The connections belong to the photo controls and their lambdas hold `this`, so a notification
// after destruction would write to a dead object if they stayed.
SlideThumbs::~SlideThumbs() {
    for (const QMetaObject::Connection& watch : mWatches) QObject::disconnect(watch);
}

void SlideThumbs::watchProgress(Photo& photo) {
    mWatches.push_back(QObject::connect(&photo, &Photo::OnProgress, &photo,
                                        [this](int pctDone) { photoBusy = pctDone < 100; }));
}

imaging::DecodeRequest SlideThumbs::thumbnailRequest(qreal dpr) { return tileDecodeRequest(dpr); }

void SlideThumbs::prepareForFolder(const QWidget* window) {
    mPhoto.setPICThumbnail(1);
    screenBitsPerPixel = readScreenDepth(window);
}

TileResult SlideThumbs::tileForFile(const QString& imageFile, const QString& audioFile,
                                    std::optional<imaging::DecodedPicture> predecoded) {
    // Any non-blank audio text sets the mark here; a caller that wants it only for existing sounds
    // must pass an empty string otherwise.
    TileSpec spec{imageFile, !audioFile.trimmed().isEmpty(), tilePixelRatio,
                  screenBitsPerPixel, {}};
    // Whoever follows the tile photo control hears of this load as of one of its own.
    spec.progress = [this](int pctDone) { emit mPhoto.OnProgress(pctDone); };
    TileResult made = makeTile(spec, std::move(predecoded));
    // A null picture leaves the previous scratchBitmap in place.
    if (!made.picture.isNull()) scratchBitmap = made.picture;
    return made;
}

// `record` is taken by value because a missing file changes its ImageFile to BlankImage, and that
// changed copy is what gets inserted.
bool SlideThumbs::makeSlideThumb(ShowGridView view, TSlideRecord record) {
    screenBitsPerPixel = readScreenDepth(view.window);
    tilePixelRatio = readDevicePixelRatio(view.window);
    const bool lowColour = screenBitsPerPixel < 16;
    if (lowColour) view.grid.suspendPainting();
    QString path = recordPath(record.ImageFile.view());
    if (!QFileInfo(path).isFile()) {
        record.ImageFile.assign(BlankImage);
        path = recordPath(BlankImage);
    }
    TileResult made = tileForFile(path, trimmedText(record.AudioFile.view()));
    // The test on the outcome comes first, so a decode error never reaches insert. Painting
    // resumes before the early return, or a refused slide would leave the grid suspended.
    const bool added = made.outcome != TileOutcome::DecodeError &&
                       view.document.insert(view.document.slideCount(), record, made.tile);
    if (lowColour) view.grid.resumePainting();
    if (!added) return false;
    view.grid.setActiveCell(0, view.grid.activeColumn());
    view.grid.setTopRow(0);
    view.grid.refresh();
    return true;
}

TileOutcome SlideThumbs::drawSlideThumb(ShowDocument& document, int position,
                                        const QWidget* window,
                                        std::optional<imaging::DecodedPicture> predecoded) {
    screenBitsPerPixel = readScreenDepth(window);
    tilePixelRatio = readDevicePixelRatio(window);
    const TSlideRecord& slide = document.slide(position);
    // An opened show marks only sounds that exist (a slide's may be on another machine).
    QString audio = trimmedText(slide.AudioFile.view());
    // Clearing the name is what suppresses the mark in tileForFile; the slide's record keeps its
    // AudioFile.
    if (!QFileInfo(audio).isFile()) audio.clear();
    TileResult made =
        tileForFile(recordPath(slide.ImageFile.view()), audio, std::move(predecoded));
    // The tile is stored whatever the outcome, and the caller learns of a decode error from the
    // return value alone.
    document.setTile(position, made.tile);
    return made.outcome;
}

} // namespace slidora
