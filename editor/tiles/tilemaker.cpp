#include "editor/tiles/tilemaker.h"

#include "editor/show/slidetile.h"
#include "editor/show/thumbscaling.h"
#include "editor/tiles/thumbnailcache.h"
#include "imaging/codecs/pixelops.h"
#include "imaging/codecs/scale.h"
#include "imaging/qimageview.h"
#include "model/sliderecord.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace slidora {

namespace {

// Tiles and thumbnails are shrunk smoothly: fine stripes come out flat, not as bands.
constexpr imaging::ShrinkFilter TileFilter = imaging::ShrinkFilter::Smooth;

// The picture on its way to the tile, as the photo control held it: the pixels, the size
// of the picture they stand for, and whether they are a reduced decode of the file.
struct HeldPicture {
    QString path;
    imaging::Image pixels;
    int width = 0;
    int height = 0;
    bool reduced = false;
};

bool isBlankName(const QString& imageFile) {
    return imageFile.toUpper() == QLatin1String(BlankImage.data(), BlankImage.size());
}

QSize scaledUp(QSize size, qreal dpr) {
    return {int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))};
}

// A reduced decode stands for the picture only while it has the pixels a use needs; the
// whole file is decoded when it has not.
bool ensureFullPicture(HeldPicture& held) {
    if (!held.reduced) return !held.pixels.isNull();
    imaging::DecodedPicture decoded =
        imaging::decodeImageFile(QFile::encodeName(held.path).toStdString());
    if (!decoded.ok()) return false;
    imaging::Image full = std::move(decoded.result.image);
    if (full.width != held.width || full.height != held.height) {
        imaging::Image scaled = imaging::scaleArea(full, held.width, held.height, TileFilter);
        if (scaled.isNull()) return false;
        full = std::move(scaled);
    }
    held.pixels = std::move(full);
    held.reduced = false;
    return true;
}

void resize(HeldPicture& held, int width, int height) {
    if (width <= 0 || height <= 0 || held.pixels.isNull()) return;
    if (held.reduced && (width > held.pixels.width || height > held.pixels.height))
        ensureFullPicture(held);
    imaging::Image scaled = imaging::scaleArea(held.pixels, width, height, TileFilter);
    if (scaled.isNull()) return;
    held = {held.path, std::move(scaled), width, height, false};
}

// The size the tile rule gives a picture of width × height, in pixels at `dpr`; empty when
// the rule leaves it as it is. The rule takes the sizes as 16-bit numbers, as it always did.
QSize tilePictureSize(int width, int height, qreal dpr) {
    const std::vector<ResizeTarget> steps =
        thumbnailResizeSteps(std::int16_t(width), std::int16_t(height));
    if (dpr == 1.0)
        return steps.empty() ? QSize() : QSize(steps.back().width, steps.back().height);
    // At a ratio above 1 the picture is shrunk from the source in one step to its size on
    // the tile × dpr, so a high-density tile gets real detail.
    const QSize onTile =
        steps.empty() ? QSize(width, height) : QSize(steps.back().width, steps.back().height);
    return {qRound(onTile.width() * dpr), qRound(onTile.height() * dpr)};
}

void resizeForTile(HeldPicture& held, qreal dpr) {
    if (dpr != 1.0) {
        const QSize pixels = tilePictureSize(held.width, held.height, dpr);
        if (!pixels.isEmpty()) resize(held, pixels.width(), pixels.height());
        return;
    }
    // At ratio 1 the rule's one or two resizes are made in turn.
    for (const ResizeTarget& step :
         thumbnailResizeSteps(std::int16_t(held.width), std::int16_t(held.height)))
        resize(held, step.width, step.height);
}

// The picture as it goes onto the tile: opaque on white, as a 24-bit DIB carried it.
QImage tileImage(HeldPicture& held, qreal dpr) {
    if (held.pixels.isNull() || (held.reduced && !ensureFullPicture(held))) return blankScratch(dpr);
    const imaging::Image flat =
        imaging::hasTransparency(held.pixels) ? imaging::overWhite(held.pixels) : held.pixels;
    const QImage view(reinterpret_cast<const uchar*>(flat.pixels.data()), flat.width, flat.height,
                      flat.width * 4, QImage::Format_ARGB32);
    return view.convertToFormat(QImage::Format_RGB32); // a deep copy
}

QImage scaledPicture(HeldPicture held, qreal dpr, int screenDepth) {
    resizeForTile(held, dpr);
    if (screenDepth < 16 && !held.pixels.isNull()) imaging::reduceToFixedPalette(held.pixels);
    return tileImage(held, dpr);
}

// ---- The shared thumbnail cache

// The flavour whose thumbnails can hold a tile at `dpr` (a tile's picture is at most
// 64 × 48 at ratio 1), or none when even the large ones are too small.
std::optional<ThumbnailFlavour> flavourFor(qreal dpr) {
    if (dpr <= 2.0) return ThumbnailFlavour::Normal;
    if (dpr <= 4.0) return ThumbnailFlavour::Large;
    return std::nullopt;
}

// The tile's picture from a cached thumbnail, when the entry knows the picture's size and has
// at least the pixels the tile needs.
std::optional<QImage> pictureFromThumbnail(const CachedThumbnail& cached, qreal dpr,
                                           int screenDepth) {
    const QSize full = cached.original;
    if (full.isEmpty()) return std::nullopt;
    QSize target = tilePictureSize(full.width(), full.height(), dpr);
    if (target.isEmpty()) target = full;
    if (cached.image.width() < target.width() || cached.image.height() < target.height())
        return std::nullopt;
    HeldPicture held{{},
                     imaging::scaleArea(imaging::imageFromQImage(cached.image), target.width(),
                                        target.height(), TileFilter),
                     target.width(), target.height(), false};
    if (held.pixels.isNull()) return std::nullopt;
    if (screenDepth < 16) imaging::reduceToFixedPalette(held.pixels);
    return tileImage(held, dpr);
}

// Stores a thumbnail of what was decoded when it has the pixels for one; pictures no larger
// than a thumbnail get none (a viewer shows them as they are).
void storeThumbnail(const ThumbnailCache& cache, ThumbnailFlavour flavour, const QString& path,
                    const imaging::DecodedPicture& decoded) {
    const int side = thumbnailPixels(flavour);
    const QSize full(decoded.fullWidth, decoded.fullHeight);
    if (full.isEmpty() || std::max(full.width(), full.height()) <= side) return;
    const QSize fitted = full.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const imaging::Image& pixels = decoded.result.image;
    if (pixels.width < fitted.width() || pixels.height < fitted.height()) return;
    const imaging::Image thumb =
        imaging::scaleArea(pixels, fitted.width(), fitted.height(), TileFilter);
    if (!thumb.isNull()) cache.write(path, flavour, imaging::qimageView(thumb).copy(), full);
}

// The decode request when a thumbnail is to be stored too: enough for the flavour's box
// whatever the picture's shape.
imaging::DecodeRequest requestWithThumbnail(qreal dpr, ThumbnailFlavour flavour) {
    const imaging::DecodeRequest tile = tileDecodeRequest(dpr);
    const int side = thumbnailPixels(flavour);
    return {std::max(tile.coverWidth, side), std::max(tile.coverHeight, side), TileFilter};
}

void report(const TileSpec& spec, int pctDone) {
    if (spec.progress) spec.progress(pctDone);
}

struct NotAFile {
    TileOutcome outcome;
    QString message;
};

// Why `path` names no file to read a picture from: nothing there (a name holding a NUL never
// names a file, and Qt would complain of it on the terminal), or something that is no file.
std::optional<NotAFile> notAFile(const QString& path) {
    if (path.contains(QChar(0))) return NotAFile{TileOutcome::MissingFile, "no such file: " + path};
    const QFileInfo info(path);
    if (info.isFile()) return std::nullopt;
    if (!info.exists()) return NotAFile{TileOutcome::MissingFile, "no such file: " + path};
    const QString kind = info.isDir() ? QStringLiteral("a folder") : QStringLiteral("a device or a pipe");
    return NotAFile{TileOutcome::DecodeError, "it is " + kind + ", not a picture file"};
}

TileResult decodedTile(const TileSpec& spec, qreal dpr, imaging::DecodedPicture decoded) {
    report(spec, 50);
    report(spec, 100);
    TileResult result;
    if (!decoded.ok()) {
        result.outcome = TileOutcome::DecodeError;
        result.error = QString::fromStdString(decoded.result.error);
        result.tile = drawTile({}, spec.imageFile, spec.audioMark, dpr);
        return result;
    }
    const bool reduced = decoded.result.image.width != decoded.fullWidth ||
                         decoded.result.image.height != decoded.fullHeight;
    result.notice = QString::fromStdString(decoded.result.notice);
    HeldPicture held{spec.imageFile, std::move(decoded.result.image), decoded.fullWidth,
                     decoded.fullHeight, reduced};
    result.picture = scaledPicture(std::move(held), dpr, spec.screenDepth);
    result.tile = drawTile(result.picture, spec.imageFile, spec.audioMark, dpr);
    return result;
}

} // namespace

imaging::DecodeRequest tileDecodeRequest(qreal dpr) {
    const QSize box =
        scaledUp(QSize(TileDecodeCoverWidth, TileDecodeCoverHeight), tileDevicePixelRatio(dpr));
    return {box.width(), box.height(), TileFilter};
}

TileResult makeTile(const TileSpec& spec, std::optional<imaging::DecodedPicture> predecoded,
                    const ThumbnailCache* thumbnails) {
    if (spec.zoom == 1.0) return makeTileAtRatio(spec, std::move(predecoded), thumbnails);
    TileSpec drawn = spec;
    drawn.dpr = spec.dpr * std::max<qreal>(1.0, spec.zoom);
    drawn.zoom = 1.0;
    TileResult result = makeTileAtRatio(drawn, std::move(predecoded), thumbnails);
    const qreal screen = tileDevicePixelRatio(spec.dpr);
    result.tile.setDevicePixelRatio(screen);
    if (!result.picture.isNull()) result.picture.setDevicePixelRatio(screen);
    return result;
}

TileResult makeTileAtRatio(const TileSpec& spec, std::optional<imaging::DecodedPicture> predecoded,
                           const ThumbnailCache* thumbnails) {
    const qreal dpr = tileDevicePixelRatio(spec.dpr);
    const QString& path = spec.imageFile;
    TileResult result;
    if (isBlankName(path)) {
        result.outcome = TileOutcome::Blank;
        result.picture = blankScratch(dpr);
        result.tile = drawTile(result.picture, path, spec.audioMark, dpr);
        return result;
    }
    if (const std::optional<NotAFile> problem = notAFile(path)) {
        result.outcome = problem->outcome;
        result.error = problem->message;
        result.tile = drawTile({}, path, spec.audioMark, dpr);
        return result;
    }
    report(spec, 0);
    const std::optional<ThumbnailFlavour> flavour =
        thumbnails && !predecoded && !thumbnails->isInside(path) ? flavourFor(dpr) : std::nullopt;
    if (!flavour) {
        if (!predecoded) predecoded = imaging::decodeImageFile(
                             QFile::encodeName(path).toStdString(), tileDecodeRequest(dpr));
        return decodedTile(spec, dpr, std::move(*predecoded));
    }
    if (thumbnails->hasFailure(path)) {
        report(spec, 100);
        result.outcome = TileOutcome::DecodeError;
        result.error = "the thumbnail cache records that this file cannot be decoded: " + path;
        result.tile = drawTile({}, path, spec.audioMark, dpr);
        return result;
    }
    if (const std::optional<CachedThumbnail> cached = thumbnails->read(path, *flavour)) {
        if (std::optional<QImage> picture = pictureFromThumbnail(*cached, dpr, spec.screenDepth)) {
            report(spec, 100);
            result.picture = std::move(*picture);
            result.tile = drawTile(result.picture, path, spec.audioMark, dpr);
            return result;
        }
    }
    imaging::DecodedPicture decoded = imaging::decodeImageFile(
        QFile::encodeName(path).toStdString(), requestWithThumbnail(dpr, *flavour));
    if (decoded.ok()) storeThumbnail(*thumbnails, *flavour, path, decoded);
    else thumbnails->writeFailure(path);
    return decodedTile(spec, dpr, std::move(decoded));
}

} // namespace slidora
