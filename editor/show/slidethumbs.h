#pragma once
// Making slide tiles for the show grid: tileForFile makes a file's tile with makeTile
// (editor/tiles) at the window's depth and ratio and keeps its picture in scratchBitmap;
// makeSlideThumb does this for a slide just added by name, drawSlideThumb for a slide of an
// opened show (the command-line tool uses tileForFile for a bare file name).
//
// User-interface thread only. A tile's load is reported through the tile photo control's
// progress notifications, as its own loads are; photoBusy follows them and is clear again
// when a load returns.

#include "editor/document/showdocument.h"
#include "editor/tiles/tilemaker.h"
#include "imaging/photo.h"
#include "slideshow/text/recordtext.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace slidora {

class ShowGridModel;
class TileTable;

/// A packed DIB behind a 14-byte bitmap file header ("BM", total size, two zero words, the
/// offset of the pixel bits), decoded into a picture. The colour table counts biClrUsed
/// entries, or 2^bits when that is 0 and the depth is 8 or less; BI_BITFIELDS masks after a
/// 40-byte header count too. Empty for a block that is too short or does not decode.
std::optional<QImage> pictureFromPackedDib(std::span<const std::uint8_t> block);

/// The BMP file image built from a packed DIB block (empty when the header is unusable).
std::vector<std::uint8_t> bmpFileFromPackedDib(std::span<const std::uint8_t> block);

/// What makeSlideThumb adds to and updates.
struct ShowGridView {
    ShowDocument& document;
    TileTable& grid;      ///< the show grid (showGrid)
    ShowGridModel& cells; ///< its cells and rows
    const QWidget* window = nullptr; ///< whose screen depth is read; nullptr: the primary screen
};

class SlideThumbs {
public:
    /// Works through `photo` (the main window's hidden tilePhoto), which it does not own.
    explicit SlideThumbs(Photo& photo);
    /// Stops following the watched controls, which may outlive the thumbnail state.
    ~SlideThumbs();
    SlideThumbs(const SlideThumbs&) = delete;
    SlideThumbs& operator=(const SlideThumbs&) = delete;

    /// Set by the progress notifications of every watched control: PctDone < 100.
    bool photoBusy = false;
    /// Receives the scaled picture before it is drawn into a tile.
    QImage scratchBitmap;
    /// The display's colour depth, read again each time makeSlideThumb runs.
    int screenBitsPerPixel = 32;
    /// How the depth is read; replaceable so tests can ask for a low-colour screen.
    std::function<int(const QWidget*)> readScreenDepth;
    /// The device pixel ratio tiles are made at (see slidetile.h). makeSlideThumb and
    /// drawSlideThumb read it from their window each time; the command-line tool keeps 1.
    qreal tilePixelRatio = 1.0;
    /// How the ratio is read: the window's, else the primary screen's; replaceable so tests
    /// can ask for a high-density screen.
    std::function<qreal(const QWidget*)> readDevicePixelRatio;

    /// Before a folder is listed: the photo control makes thumbnails of PIC files, and the
    /// screen depth is read again from `window`.
    void prepareForFolder(const QWidget* window);
    /// Lets another photo control's progress drive photoBusy too.
    void watchProgress(Photo& photo);

    /// The tile of a file, as the editor makes it for a slide with `audioFile`. A missing
    /// file gives the blank tile; a file that cannot be decoded gives a tile without a
    /// picture. Uses the current screenBitsPerPixel and tilePixelRatio.
    /// `predecoded`, when given, is the file decoded beforehand with thumbnailRequest()
    /// (on a worker thread, say); the file is then not decoded again.
    TileResult tileForFile(const QString& imageFile, const QString& audioFile,
                           std::optional<imaging::DecodedPicture> predecoded = std::nullopt);

    /// The decode request of a tile's load at `dpr`, for decoding ahead on other threads. (A
    /// picture decoded for a lower ratio still makes a sharp tile: the file is decoded again
    /// in full when the tile needs more pixels.)
    static imaging::DecodeRequest thumbnailRequest(qreal dpr = 1.0);

    /// Adds the slide of `record` after the last one, with its tile: a missing file makes
    /// the slide blank; a file that cannot be decoded is not added (false). Then row 0 of the
    /// grid becomes active and the grid scrolls to the top. The caller sets the grid's row
    /// count; the document tells the counter.
    bool makeSlideThumb(ShowGridView view, TSlideRecord record);

    /// The tile drawing for a slide of a show being opened: like makeSlideThumb's, but the
    /// slide is kept when its file is missing or cannot be decoded (the tile then shows its
    /// name and no picture), and the audio mark is drawn only for a sound file that exists.
    /// The screen depth is read from `window`.
    TileOutcome drawSlideThumb(ShowDocument& document, int position,
                               const QWidget* window = nullptr,
                               std::optional<imaging::DecodedPicture> predecoded = std::nullopt);

private:
    Photo& mPhoto;
    std::vector<QMetaObject::Connection> mWatches;
};

} // namespace slidora
