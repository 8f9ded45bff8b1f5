#pragma once
// The photo control: one picture held in true colour, loaded from a file, resized, reduced,
// handed out as a packed DIB, drawn into a window or onto a printer page, and saved as PIC.
// It works shown (viewer, preview) and as a hidden object (thumbnails, printing, export).
//
// Threads: user-interface thread only. Every call is synchronous; OnProgress fires inside
// the call that loads or saves (direct connections), never afterwards, so a caller waiting
// on its own busy flag is released before the call returns. No call throws.

#include "imaging/codecs/image.h"
#include "imaging/codecs/imagedecoder.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace slidora {

/// FXError values.
enum PhotoError : int {
    PhotoErrorNone = 0,
    PhotoErrorNoFile = 1,   ///< empty name, missing file, or not a regular file
    PhotoErrorDecode = 2,   ///< the file exists but is no picture we can read
};

/// AutoSize values.
enum PhotoAutoSize : int {
    PhotoOwnSize = 1, ///< drawn at its own size from the top-left corner, scrollable
    PhotoFitted = 4,  ///< the whole picture fitted into the control, aspect kept, centred
};

/// A packed DIB (BITMAPINFOHEADER, no colour table, 24-bit bottom-up rows) of the current
/// picture. Shared ownership stands in for the control's global memory block: the caller
/// never frees it, and the bytes stay valid for as long as the caller holds the pointer,
/// even after the control loads or changes its picture. Null on failure.
using DibHandle = std::shared_ptr<const std::vector<std::uint8_t>>;

class Photo : public QAbstractScrollArea {
    Q_OBJECT
public:
    /// Box a thumbnail load (PICThumbnail = 1) decodes at least: it covers every size the
    /// editor's tile scaling asks for (at most 64 wide, below 56 high), so the tile is always
    /// made by shrinking, never by enlarging.
    static constexpr int ThumbnailCoverWidth = 64;
    static constexpr int ThumbnailCoverHeight = 56;

    explicit Photo(QWidget* parent = nullptr);
    ~Photo() override;

    // ---- Loading
    /// Loads the picture before returning; FXError tells the outcome. A failed load leaves
    /// no picture (IWidth = IHeight = 0). Fires OnProgress 0, 50 and 100 when enabled.
    void setFileName(const QString& path);
    /// The same load with the decoding done beforehand, possibly on a worker thread, by
    /// decodeForLoad(path, loadRequest()): the control ends as setFileName would leave it.
    void setDecodedFile(const QString& path, imaging::DecodedPicture decoded);
    /// The request setFileName would decode with, given the thumbnail settings.
    imaging::DecodeRequest loadRequest() const;
    /// Decodes `path` as a load does; thread-safe (touches no control).
    static imaging::DecodedPicture decodeForLoad(const QString& path,
                                                 const imaging::DecodeRequest& request);
    QString FileName() const { return mFileName; }
    int FXError() const { return mError; }
    /// Why the last load or save failed, for messages and logs; empty after success.
    QString errorText() const { return mErrorText; }

    /// 1: loads decode reduced, just large enough for a thumbnail (much faster for large
    /// JPEGs). IWidth/IHeight still report the whole picture's size, which the tile scaling
    /// needs, until a resize. Anything that needs more pixels than are held (printing, saving,
    /// a larger resize, the DIB of an unresized picture) decodes the file again in full, so a
    /// control left in thumbnail mode never prints or exports a thumbnail. Thumbnail mode (this
    /// or a thumbnail box) shrinks with imaging::ShrinkFilter::Smooth. 0: full loads.
    void setPICThumbnail(int value) { mPicThumbnail = value; }
    int PICThumbnail() const { return mPicThumbnail; }
    /// An explicit reduced-decode box for the next loads (an empty size switches it off);
    /// takes precedence over PICThumbnail's box, with the same full-size guarantees.
    void setThumbnailBox(QSize box) { mThumbnailBox = box; }

    void setProgressEnabled(bool on) { mProgressEnabled = on; }
    bool ProgressEnabled() const { return mProgressEnabled; }

    /// Pixel size of the current picture (16-bit in the original control; ours never exceed
    /// 30000, so they fit).
    int IWidth() const { return mWidth; }
    int IHeight() const { return mHeight; }
    /// Always 0: the picture is held in true colour, also after ReduceColors.
    std::intptr_t hPal() const { return 0; }

    /// The picture as currently held (may be a reduced decode right after a thumbnail load).
    /// The returned image shares the control's pixels; copy it to keep it past the next change.
    QImage picture() const { return mView; }
    /// Replaces the picture (a logo stored with a window, a generated picture).
    void setPicture(const QImage& image);

    // ---- Display
    void setAutoSize(int mode);
    int AutoSize() const { return mAutoSize; }
    /// false: the control does not repaint until it is set to true again.
    void setUpdate(bool on);
    bool Update() const { return mUpdate; }
    /// 0 none, 1 horizontal, 2 vertical, 3 both (shown when the picture is larger).
    void setScrollBars(int which);
    int ScrollBars() const { return mScrollBars; }
    /// Brings the shown picture up to date.
    void Redisplay();
    /// Palette file of the original's ReduceColors; accepted, not needed (fixed palette).
    void setPFileName(const QString& path) { mPaletteFile = path; }

    // ---- Picture operations
    /// Resamples to width × height: an exact area average along a shrinking axis, bilinear
    /// along a growing one. Sizes of 0 or less are ignored.
    void ResizeImage(int width, int height);
    /// Reduces the picture to a fixed 8-bit palette (imaging::reduceToFixedPalette: 6 red ×
    /// 7 green × 6 blue levels, 4 × 4 ordered dithering), so pictures made on a low-colour
    /// screen share one palette. `bitsPerPixel` above 8 does nothing; the other two arguments
    /// chose a palette in the original and are accepted for compatibility.
    void ReduceColors(int bitsPerPixel, int paletteArg, int ditherArg);
    /// See DibHandle. Transparent pixels are laid over white (a DIB has no alpha).
    DibHandle GetDibHandle();

    // ---- Saving (PIC)
    void setSaveFileName(const QString& path) { mSaveFileName = path; }
    QString SaveFileName() const { return mSaveFileName; }
    void setSaveJPGLumFactor(int f) { mLumFactor = f; }
    void setSaveJPGChromFactor(int f) { mChromFactor = f; }
    /// 0 "1/1/1", 1 "2/1/1", 2 "4/1/1".
    void setSaveJPGSubSampling(int s) { mSubSampling = s; }
    int SaveJPGLumFactor() const { return mLumFactor; }
    int SaveJPGChromFactor() const { return mChromFactor; }
    int SaveJPGSubSampling() const { return mSubSampling; }
    /// Writes the picture to SaveFileName as PIC (replacing the file only when complete).
    /// Fires OnProgress 0 and 100 when enabled. False (errorText says why) on failure.
    bool SaveImage();

    // ---- Printing
    void setPrinterLeft(int twips) { mPrinterLeft = twips; }
    void setPrinterTop(int twips) { mPrinterTop = twips; }
    void setPrinterWidth(int twips) { mPrinterWidth = twips; }
    void setPrinterHeight(int twips) { mPrinterHeight = twips; }
    int PrinterLeft() const { return mPrinterLeft; }
    int PrinterTop() const { return mPrinterTop; }
    int PrinterWidth() const { return mPrinterWidth; }
    int PrinterHeight() const { return mPrinterHeight; }
    /// Draws the picture at once into the printer rectangle (twips, converted with the
    /// painter's device resolution), stretched to it. The painter is typically open on a
    /// QPrinter; nothing is drawn without a picture or with a null painter.
    void setPrinterhDC(QPainter* painter);
    /// The printer rectangle in device pixels for a device of the given resolution.
    QRect printerRectPixels(int dpiX, int dpiY) const;

signals:
    void OnProgress(int pctDone);
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void progress(int pct);
    void setDecodedFile(const QString& path, imaging::DecodedPicture decoded, bool reportStart);
    void takePicture(imaging::Image image, int width, int height, bool reduced);
    void clearPicture();
    bool ensureFullPicture();
    QRect fittedRect() const;
    void updateScrollRange();
    const QImage& displayImage(QSize size);

    QString mFileName;
    int mError = PhotoErrorNone;
    QString mErrorText;
    int mPicThumbnail = 0;
    QSize mThumbnailBox;
    bool mProgressEnabled = false;

    imaging::Image mImage; ///< the pixels; mView wraps them without a copy
    QImage mView;
    int mWidth = 0, mHeight = 0;
    bool mReduced = false; ///< mImage is a reduced decode of mFileName
    DibHandle mDib;

    int mAutoSize = PhotoOwnSize;
    bool mUpdate = true;
    int mScrollBars = 0;
    QString mPaletteFile;
    QImage mDisplayCache; ///< the picture fitted to the viewport, remade when either changes
    bool mDisplayCacheValid = false;

    QString mSaveFileName;
    int mLumFactor = 32, mChromFactor = 32, mSubSampling = 2;
    int mPrinterLeft = 0, mPrinterTop = 0, mPrinterWidth = 0, mPrinterHeight = 0;
};

} // namespace slidora
