#pragma once
// The 80 × 70 tile of a slide or a listed image: the picture centred on (33, 25), the
// lower-cased file name on a line at y = 50 and, for slides with a sound, the audio mark.
// Drawing only; no window, no decoding.
//
// Geometry is in device-independent pixels. A tile made for a screen with a device pixel
// ratio d > 1 has ceil(80·d) × ceil(70·d) pixels and that ratio set (QImage::devicePixelRatio),
// so its picture and its text are drawn at the screen's resolution; at d = 1 it is the
// plain 80 × 70 bitmap.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

class QFontMetrics;

namespace slidora {

constexpr int TileWidth = 80;
constexpr int TileHeight = 70;
constexpr int TileNameTop = 50;
constexpr int TileNameWidth = 70;

/// Pixel size of a tile for device pixel ratio `dpr` (ratios below 1 count as 1).
QSize tilePixelSize(qreal dpr);

/// The ratio a tile is made at for a screen of `dpr`: 1 for anything below 1 or not a
/// finite number, at most 8 (beyond that a tile would only cost memory).
qreal tileDevicePixelRatio(qreal dpr);

/// The tiles' font: DejaVu Sans at 11 pixels (8 points on a 96-dpi screen), black. Pixels
/// rather than points, so a tile looks the same whatever the screen's resolution.
QFont tileFont();

/// Where a picture of width × height goes on the tile: from (33 − W div 2, 25 − H div 2) to
/// (33 + W div 2, 25 + H div 2), right and bottom edges excluded.
QRect tilePictureRect(int width, int height);

/// The text of the file-name line: the part after the last '/' or '\', lower-cased;
/// "blank" for a blank slide (ImageFile "BLANK" in any letter case).
QString tileNameText(const QString& imageFile);

/// `text` cut to the longest prefix whose width + 3 is at most `limit` pixels (whole
/// characters; nothing marks the cut).
QString cutToTileWidth(const QString& text, const QFontMetrics& metrics,
                       int limit = TileNameWidth);

/// The left edge of the line: (69 − (text width + 3)) div 2, truncated toward zero.
int tileNameLeft(const QString& text, const QFontMetrics& metrics);

/// A white 80 × 70 tile with `picture` centred on it (its top-left part of the rectangle's
/// size, copied pixel for pixel), the name line of `imageFile`, and the audio mark when
/// `audioMark` is set. A null picture leaves the picture area white.
/// At `dpr` > 1 the picture is expected at that ratio (its pixel size is the 1× size × dpr,
/// rounded) and is still copied pixel for pixel, to the rectangle scaled by dpr.
QImage drawTile(const QImage& picture, const QString& imageFile, bool audioMark,
                qreal dpr = 1.0);

/// A white 80 × 70 picture, what a blank slide or a failed load puts in scratchBitmap
/// (tilePixelSize(dpr) pixels with the ratio set).
QImage blankScratch(qreal dpr = 1.0);

/// The top-left part of `tile` that covers `size` device-independent pixels, at the tile's
/// own ratio (what a cell or a preview shows of a tile).
QImage tilePart(const QImage& tile, QSize size);

} // namespace slidora
