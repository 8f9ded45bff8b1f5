#pragma once
// Making the 80 × 70 tile of a picture file without any widget: the reduced decode, the tile
// scaling rule, the colour reduction of a low-colour screen and the tile drawing. The same
// tile the photo control route made, pixel for pixel, when no thumbnail cache is given.
//
// Threads: makeTile is a pure function of its arguments and the file; callable from any
// thread at once (QImage and QPainter on images only).

#include "imaging/codecs/imagedecoder.h"

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace slidora {

class ThumbnailCache;

enum class TileOutcome {
    Picture,     ///< the picture was loaded and drawn
    Blank,       ///< a blank slide ("BLANK")
    MissingFile, ///< no such file; drawn as a blank tile
    DecodeError, ///< the file could not be decoded, or the path names a folder, device or
                 ///< pipe; the tile shows no picture
};

struct TileResult {
    QImage tile;
    TileOutcome outcome = TileOutcome::Picture;
    QString error; ///< why the load failed, for DecodeError and MissingFile
    /// The picture as drawn on the tile (scaled, opaque; white for a blank slide); null when
    /// the tile shows none.
    QImage picture;
    /// For a Picture from a damaged file (one cut short, say): what the user should hear.
    QString notice;
};

/// The box a tile's reduced decode covers at ratio 1: every size the tile scaling asks for
/// (at most 64 wide, below 56 high), so the tile is always made by shrinking.
constexpr int TileDecodeCoverWidth = 64;
constexpr int TileDecodeCoverHeight = 56;

struct TileSpec {
    QString imageFile;       ///< a picture's path, or "BLANK" in any letter case
    bool audioMark = false;  ///< draw the audio mark
    qreal dpr = 1.0;         ///< the screen's device pixel ratio (see tileDevicePixelRatio)
    int screenDepth = 32;    ///< bits per pixel; below 16 the picture is reduced to 8 bits
    /// Told 0, 50 and 100 as the picture of an existing file is loaded (started, decoded,
    /// done), on the calling thread; may be empty.
    std::function<void(int pctDone)> progress;
    /// How many times the 80 × 70 tile is shown (a larger tile size of the window). The tile
    /// is drawn at dpr × zoom and labelled with dpr, so it shows zoom times as large with
    /// every pixel drawn, not blown up; its geometry stays that of the 80 × 70 tile.
    qreal zoom = 1.0;
};

/// The decode request of a tile at `dpr`, for decoding ahead on other threads.
imaging::DecodeRequest tileDecodeRequest(qreal dpr = 1.0);

/// The tile of `spec`. A missing file gives the blank tile with the name; a file that cannot
/// be decoded gives a tile without a picture. `predecoded`, when given, is the file decoded
/// beforehand with tileDecodeRequest(); the file is then not decoded again.
///
/// With `thumbnails`, a fresh thumbnail of the shared cache that has enough pixels for the
/// tile stands in for the decode (the tile then differs slightly from a decoded one), what
/// was decoded is stored there for the next time, and a file that fails is recorded as such.
TileResult makeTile(const TileSpec& spec,
                    std::optional<imaging::DecodedPicture> predecoded = std::nullopt,
                    const ThumbnailCache* thumbnails = nullptr);

/// makeTile at zoom 1: the tile at the ratio of `spec.dpr`.
TileResult makeTileAtRatio(const TileSpec& spec,
                           std::optional<imaging::DecodedPicture> predecoded = std::nullopt,
                           const ThumbnailCache* thumbnails = nullptr);

} // namespace slidora
