#include "editor/show/slidethumbs.h"
#include "imaging/codecs/byteorder.h"

#include "editor/show/slidetile.h"
#include "editor/show/thumbscaling.h"
#include "imaging/codecs/bmpcodec.h"
#include "platform/table/tiletable.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace slidora {

namespace {

using imaging::le16;
using imaging::le32;

constexpr int GrabAttempts = 6;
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
    if (block.size() < 12) return std::nullopt;
    const std::uint64_t header = le32(block, 0);
    if (header < 12 || header > block.size()) return std::nullopt;
    if (header == 12) { // OS/2 core header: 3-byte colour entries, always the full table
        const std::uint32_t bits = le16(block, 10);
        return header + (bits <= 8 ? 3u * (1u << bits) : 0u);
    }
    if (header < 40) return std::nullopt;
    const std::uint32_t bits = le16(block, 14), compression = le32(block, 16);
    const std::uint64_t used = le32(block, 32);
    std::uint64_t colours = used != 0 ? used : (bits <= 8 ? (1u << bits) : 0u);
    std::uint64_t masks = 0;
    if (header == 40 && compression == BiBitfields) masks = 12;
    if (header == 40 && compression == BiAlphaBitfields) masks = 16;
    return header + masks + 4 * colours;
}

QImage toQImage(const imaging::Image& image) {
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

QSize scaledUp(QSize size, qreal dpr) {
    return {int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))};
}

bool isBlankName(const QString& imageFile) {
    return imageFile.toUpper() == QLatin1String(BlankImage.data(), BlankImage.size());
}

} // namespace

std::vector<std::uint8_t> bmpFileFromPackedDib(std::span<const std::uint8_t> block) {
    const std::optional<std::uint64_t> offset = pixelOffset(block);
    const std::uint64_t total = FileHeaderSize + block.size();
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
    watchProgress(photo);
}

SlideThumbs::~SlideThumbs() {
    for (const QMetaObject::Connection& watch : mWatches) QObject::disconnect(watch);
}

void SlideThumbs::watchProgress(Photo& photo) {
    mWatches.push_back(QObject::connect(&photo, &Photo::OnProgress, &photo,
                                        [this](int pctDone) { PhotoBusy = pctDone < 100; }));
}

bool SlideThumbs::GrabPhotoBitmap() {
    const DibHandle dib = mPhoto.GetDibHandle();
    if (!dib || dib->empty()) return false;
    std::optional<QImage> picture = pictureFromPackedDib(*dib);
    if (!picture) return false;
    ScratchBitmap = std::move(*picture);
    return true;
}

void SlideThumbs::resizeForTile() {
    const qreal dpr = tileDevicePixelRatio(TileDevicePixelRatio);
    const std::vector<ResizeTarget> steps =
        thumbnailResizeSteps(std::int16_t(mPhoto.IWidth()), std::int16_t(mPhoto.IHeight()));
    if (dpr == 1.0) {
        for (const ResizeTarget& step : steps) mPhoto.ResizeImage(step.width, step.height);
        return;
    }
    // The same rule gives the picture's size on the tile; it is then shrunk from the source
    // in one step to that size × dpr, so a high-density tile gets real detail.
    const QSize onTile = steps.empty() ? QSize(mPhoto.IWidth(), mPhoto.IHeight())
                                       : QSize(steps.back().width, steps.back().height);
    const QSize pixels(qRound(onTile.width() * dpr), qRound(onTile.height() * dpr));
    if (!pixels.isEmpty()) mPhoto.ResizeImage(pixels.width(), pixels.height());
}

void SlideThumbs::grabScaledPicture() {
    resizeForTile();
    if (ScreenBitsPerPixel < 16) mPhoto.ReduceColors(8, 7, 3);
    for (int attempt = 0; attempt < GrabAttempts; ++attempt)
        if (GrabPhotoBitmap()) return;
    // Never draw the previous slide's picture on this one: show no picture instead.
    ScratchBitmap = blankScratch(TileDevicePixelRatio);
}

bool SlideThumbs::loadScaledPicture(const QString& path, QString& error,
                                    std::optional<imaging::DecodedPicture> predecoded) {
    mPhoto.setPICThumbnail(1);
    const qreal dpr = tileDevicePixelRatio(TileDevicePixelRatio);
    // At a ratio above 1 the reduced decode must cover the larger picture.
    mPhoto.setThumbnailBox(dpr == 1.0 ? QSize() : scaledUp(QSize(Photo::ThumbnailCoverWidth,
                                                                   Photo::ThumbnailCoverHeight),
                                                             dpr));
    mPhoto.setProgressEnabled(true);
    PhotoBusy = false;
    if (predecoded) mPhoto.setDecodedFile(path, std::move(*predecoded));
    else mPhoto.setFileName(path);
    // The load finished inside the call and its last notification cleared PhotoBusy, so
    // there is nothing to wait for (and no message pumping that handlers could re-enter).
    mPhoto.setProgressEnabled(false);
    if (mPhoto.FXError() != 0) {
        error = mPhoto.errorText();
        return false;
    }
    mPhoto.update();
    grabScaledPicture();
    return true;
}

imaging::DecodeRequest SlideThumbs::thumbnailRequest(qreal dpr) {
    const QSize box = scaledUp(QSize(Photo::ThumbnailCoverWidth, Photo::ThumbnailCoverHeight),
                               tileDevicePixelRatio(dpr));
    return {box.width(), box.height()};
}

TileResult SlideThumbs::tileForFile(const QString& imageFile, const QString& audioFile,
                                    std::optional<imaging::DecodedPicture> predecoded) {
    const bool audioMark = !audioFile.trimmed().isEmpty();
    const qreal dpr = tileDevicePixelRatio(TileDevicePixelRatio);
    TileResult result;
    if (isBlankName(imageFile)) {
        ScratchBitmap = blankScratch(dpr);
        result.outcome = TileOutcome::Blank;
    } else if (!QFileInfo(imageFile).isFile()) {
        result.outcome = TileOutcome::MissingFile;
        result.error = "no such file: " + imageFile;
        result.tile = drawTile({}, imageFile, audioMark, dpr);
        return result;
    } else if (!loadScaledPicture(imageFile, result.error, std::move(predecoded))) {
        result.outcome = TileOutcome::DecodeError;
        result.tile = drawTile({}, imageFile, audioMark, dpr);
        return result;
    }
    result.tile = drawTile(ScratchBitmap, imageFile, audioMark, dpr);
    return result;
}

bool SlideThumbs::MakeSlideThumb(ShowGridView view, TSlideRecord record) {
    ScreenBitsPerPixel = readScreenDepth(view.window);
    TileDevicePixelRatio = readDevicePixelRatio(view.window);
    const bool lowColour = ScreenBitsPerPixel < 16;
    if (lowColour) view.grid.suspendPainting();
    QString path = recordPath(record.ImageFile.view());
    if (!QFileInfo(path).isFile()) {
        record.ImageFile.assign(BlankImage);
        path = recordPath(BlankImage);
    }
    TileResult made = tileForFile(path, trimmedText(record.AudioFile.view()));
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
    ScreenBitsPerPixel = readScreenDepth(window);
    TileDevicePixelRatio = readDevicePixelRatio(window);
    const TSlideRecord& slide = document.slide(position);
    // An opened show marks only sounds that exist (a slide's may be on another machine).
    QString audio = trimmedText(slide.AudioFile.view());
    if (!QFileInfo(audio).isFile()) audio.clear();
    TileResult made =
        tileForFile(recordPath(slide.ImageFile.view()), audio, std::move(predecoded));
    document.setTile(position, made.tile);
    return made.outcome;
}

} // namespace slidora
