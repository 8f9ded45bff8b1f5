/*
 * A scrollable Qt widget that loads, shows, resizes, prints and saves one picture. A load runs
 * from setFileName() through decodeForLoad() to setDecodedFile(), and new pixels enter through
 * takePicture(), which also drops the cached DIB and the cached display image. The held pixels may
 * be a smaller decode than mWidth × mHeight, marked by mReduced; printing, saving and the DIB call
 * ensureFullPicture() first, which reads mFileName again. Painting draws either the fitted picture
 * or the own-size one shifted by the scroll bars.
 */
#include "imaging/photo.h"

#include "imaging/codecs/bmpcodec.h"
#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/piccodec.h"
#include "imaging/codecs/pixelops.h"
#include "imaging/codecs/scale.h"
#include "imaging/qimageview.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace slidora {

namespace {

constexpr int TwipsPerInch = 1440;

// Thumbnails are shrunk smoothly: fine stripes come out flat, not as bands.
imaging::ShrinkFilter filterFor(int picThumbnail, QSize box) {
    return picThumbnail == 1 || !box.isEmpty() ? imaging::ShrinkFilter::Smooth : imaging::ShrinkFilter::Area;
}

// A thumbnail box wins over picThumbnail, and a box with a zero or negative side counts as none.
// With neither, the default request asks for the whole picture.
imaging::DecodeRequest requestFor(int picThumbnail, QSize box) {
    const imaging::ShrinkFilter filter = filterFor(picThumbnail, box);
    if (!box.isEmpty()) return {box.width(), box.height(), filter};
    if (picThumbnail == 1) return {Photo::ThumbnailCoverWidth, Photo::ThumbnailCoverHeight, filter};
    return {};
}

} // namespace

Photo::Photo(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setScrollBars(0);
    // paintEvent() draws only the picture, so the area around it relies on this background fill.
    viewport()->setAutoFillBackground(true);
}

Photo::~Photo() = default;

// The single gate for OnProgress: callers report unconditionally, and nothing is emitted while
// progress is switched off.
void Photo::progress(int pct) {
    if (mProgressEnabled) emit OnProgress(pct);
}

imaging::DecodeRequest Photo::loadRequest() const {
    return requestFor(mPicThumbnail, mThumbnailBox);
}

// Uses nothing but its arguments, so the request has to be taken from loadRequest() beforehand.
imaging::DecodedPicture Photo::decodeForLoad(const QString& path,
                                             const imaging::DecodeRequest& request) {
    return imaging::decodeImageFile(QFile::encodeName(path).toStdString(), request);
}

void Photo::setFileName(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        setDecodedFile(path, {});
        return;
    }
    progress(0);
    // 0 was reported before the decode began, so `false` keeps setDecodedFile() from reporting it
    // a second time; the sequence stays 0, 50, 100.
    setDecodedFile(path, decodeForLoad(path, loadRequest()), false);
}

void Photo::setDecodedFile(const QString& path, imaging::DecodedPicture decoded) {
    setDecodedFile(path, std::move(decoded), true);
}

void Photo::setDecodedFile(const QString& path, imaging::DecodedPicture decoded,
                           bool reportStart) {
    mFileName = path;
    if (reportStart) progress(0);
    // Cleared before any check, so a failed load leaves an empty widget and not the previous
    // picture under the new file name.
    clearPicture();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        mError = PhotoErrorNoFile;
        mErrorText = path.isEmpty() ? QStringLiteral("no file name") : "no such file: " + path;
        progress(100);
        return;
    }
    progress(50);
    if (!decoded.ok()) {
        mError = PhotoErrorDecode;
        mErrorText = QString::fromStdString(decoded.result.error);
        progress(100);
        return;
    }
    // Worked out before the image is moved away. A 4000 × 3000 file decoded to 400 × 300 counts as
    // reduced, while mWidth and mHeight still become 4000 and 3000.
    const bool reduced = decoded.result.image.width != decoded.fullWidth ||
                         decoded.result.image.height != decoded.fullHeight;
    takePicture(std::move(decoded.result.image), decoded.fullWidth, decoded.fullHeight, reduced);
    mError = PhotoErrorNone;
    mErrorText.clear();
    progress(100);
}

// `width` and `height` are the size the picture stands for, which may exceed that of `image` when
// `reduced` is set. The view is rebuilt after the move because it must describe the new pixels,
// and both caches are dropped because they came from the old ones.
void Photo::takePicture(imaging::Image image, int width, int height, bool reduced) {
    mImage = std::move(image);
    mView = imaging::qimageView(mImage);
    mWidth = width;
    mHeight = height;
    mReduced = reduced;
    mDib.reset();
    mDisplayCacheValid = false;
    updateScrollRange();
    viewport()->update();
}

void Photo::clearPicture() { takePicture({}, 0, 0, false); }

void Photo::setPicture(const QImage& image) {
    imaging::Image copy = imaging::imageFromQImage(image);
    const int w = copy.width, h = copy.height;
    takePicture(std::move(copy), w, h, false);
    mError = PhotoErrorNone;
    mErrorText.clear();
}

// The held pixels stand for the picture only as long as they are at least as large as the
// use needs; a reduced thumbnail decode is replaced by the whole picture on demand.
bool Photo::ensureFullPicture() {
    // A picture that is not reduced is never read again, so pixels set by setPicture() or
    // ResizeImage() are not replaced by the file's.
    if (!mReduced) return !mImage.isNull();
    imaging::DecodedPicture decoded =
        imaging::decodeImageFile(QFile::encodeName(mFileName).toStdString());
    if (!decoded.ok()) return false;
    imaging::Image full = std::move(decoded.result.image);
    // The file may have changed since it was loaded. Scaling to the recorded size keeps scroll
    // ranges and layout valid.
    if (full.width != mWidth || full.height != mHeight) {
        imaging::Image scaled =
            imaging::scaleArea(full, mWidth, mHeight, filterFor(mPicThumbnail, mThumbnailBox));
        if (scaled.isNull()) return false;
        full = std::move(scaled);
    }
    takePicture(std::move(full), mWidth, mHeight, false);
    return true;
}

void Photo::ResizeImage(int width, int height) {
    if (width <= 0 || height <= 0 || mImage.isNull()) return;
    // Shrinking works from the held pixels. With 400 × 300 held of a 4000 × 3000 picture, 200 ×
    // 150 needs no file access but 800 × 600 reads the whole picture first; if that fails, the
    // held pixels are scaled.
    if (mReduced && (width > mImage.width || height > mImage.height)) ensureFullPicture();
    imaging::Image scaled =
        imaging::scaleArea(mImage, width, height, filterFor(mPicThumbnail, mThumbnailBox));
    if (scaled.isNull()) return;
    // The new size becomes the picture's own size, and clearing `reduced` keeps later calls from
    // going back to the file.
    takePicture(std::move(scaled), width, height, false);
}

void Photo::ReduceColors(int bitsPerPixel, int, int) {
    if (bitsPerPixel > 8 || mImage.isNull()) return;
    imaging::reduceToFixedPalette(mImage);
    // The pixels were changed in place without takePicture(), so both caches have to be dropped
    // here. The size is the same, so the scroll range stays.
    mDib.reset();
    mDisplayCacheValid = false;
    viewport()->update();
}

// Built on first use and kept until the pixels change. Ownership is shared, so a handle already
// given out stays valid after the widget drops its own. Null when there is no picture or when
// reading or encoding fails.
DibHandle Photo::GetDibHandle() {
    if (mDib) return mDib;
    if (mImage.isNull()) return nullptr;
    if (mReduced && !ensureFullPicture()) return nullptr;
    std::vector<std::uint8_t> dib = imaging::encodePackedDib(
        imaging::hasTransparency(mImage) ? imaging::overWhite(mImage) : mImage);
    if (dib.empty()) return nullptr;
    mDib = std::make_shared<const std::vector<std::uint8_t>>(std::move(dib));
    return mDib;
}

bool Photo::SaveImage() {
    progress(0);
    bool ok = false;
    // Saving needs the whole picture; without this step a thumbnail decode would be written in its
    // place.
    if (mImage.isNull() || !ensureFullPicture()) {
        mErrorText = QStringLiteral("no picture to save");
    } else if (mSaveFileName.isEmpty()) {
        mErrorText = QStringLiteral("no file name to save to");
    } else {
        const imaging::PicSaveResult saved =
            imaging::savePic(mImage, QFile::encodeName(mSaveFileName).toStdString(), mLumFactor,
                             mChromFactor, mSubSampling);
        ok = saved.ok();
        mErrorText = ok ? QString() : QString::fromStdString(saved.error);
    }
    progress(100);
    return ok;
}

QRect Photo::printerRectPixels(int dpiX, int dpiY) const {
    // Twips are 1/1440 inch: 720 twips at 300 dpi give 150 pixels. Each axis uses its own
    // resolution, as a device may differ between them.
    const auto px = [](int twips, int dpi) {
        return int(std::lround(double(twips) * dpi / TwipsPerInch));
    };
    return {px(mPrinterLeft, dpiX), px(mPrinterTop, dpiY), px(mPrinterWidth, dpiX),
            px(mPrinterHeight, dpiY)};
}

void Photo::setPrinterhDC(QPainter* painter) {
    // Without an active painter there is no device to ask for its resolution, and a reduced
    // picture that cannot be completed is not printed at all.
    if (!painter || !painter->isActive() || !ensureFullPicture()) return;
    const QPaintDevice* device = painter->device();
    const QRect target = printerRectPixels(device->logicalDpiX(), device->logicalDpiY());
    if (target.isEmpty()) return;
    // save() and restore() give the painter back to the caller without the changed render hint.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, mView);
    painter->restore();
}

void Photo::setAutoSize(int mode) {
    // Any value other than PhotoFitted counts as PhotoOwnSize.
    mAutoSize = mode == PhotoFitted ? PhotoFitted : PhotoOwnSize;
    mDisplayCacheValid = false;
    updateScrollRange();
    viewport()->update();
}

void Photo::setUpdate(bool on) {
    mUpdate = on;
    // Qt's own switch does exactly this: no paint events while off, one repaint when on.
    setUpdatesEnabled(on);
    if (on) viewport()->update();
}

void Photo::setScrollBars(int which) {
    // Bit 1 allows the horizontal bar and bit 2 the vertical one, so 3 allows both. Values outside
    // 0 to 3 are clamped: 5 becomes 3.
    mScrollBars = std::clamp(which, 0, 3);
    setHorizontalScrollBarPolicy(mScrollBars & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(mScrollBars & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateScrollRange();
}

void Photo::Redisplay() {
    updateScrollRange();
    viewport()->update();
}

void Photo::updateScrollRange() {
    const QSize view = viewport()->size();
    const bool own = mAutoSize == PhotoOwnSize;
    // An own-size picture 1000 wide in a view 400 wide scrolls from 0 to 600. A fitted picture, or
    // one smaller than the view, gets the range 0 to 0, which also returns the bar to 0.
    horizontalScrollBar()->setRange(0, own ? std::max(0, mWidth - view.width()) : 0);
    verticalScrollBar()->setRange(0, own ? std::max(0, mHeight - view.height()) : 0);
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
}

QRect Photo::fittedRect() const {
    const QSize view = viewport()->size();
    if (mWidth <= 0 || mHeight <= 0 || view.isEmpty()) return {};
    // A 400 × 300 picture in a 200 × 200 view becomes 200 × 150, placed at (0, 25).
    const QSize size = QSize(mWidth, mHeight).scaled(view, Qt::KeepAspectRatio);
    return {QPoint((view.width() - size.width()) / 2, (view.height() - size.height()) / 2), size};
}

// Large pictures are resampled once per size with the area filter rather than stretched by
// the painter at every repaint.
const QImage& Photo::displayImage(QSize size) {
    if (size == mView.size()) return mView;
    // One size is cached at a time; asking for another replaces it.
    if (!mDisplayCacheValid || mDisplayCache.size() != size) {
        // Compared with the held pixels, not mWidth × mHeight: only a display larger than those
        // needs the whole picture.
        const bool grows = size.width() > mImage.width || size.height() > mImage.height;
        if (grows && mReduced) ensureFullPicture();
        const imaging::Image scaled = imaging::scaleArea(mImage, size.width(), size.height());
        // copy() gives the cache its own pixels, since `scaled` is gone at the end of this block.
        mDisplayCache = imaging::qimageView(scaled).copy();
        mDisplayCacheValid = true;
    }
    return mDisplayCache;
}

void Photo::paintEvent(QPaintEvent*) {
    if (mImage.isNull()) return;
    QPainter painter(viewport());
    if (mAutoSize == PhotoFitted) {
        const QRect target = fittedRect();
        if (!target.isEmpty()) painter.drawImage(target.topLeft(), displayImage(target.size()));
        return;
    }
    // Scrolling right by 120 draws the picture at x = −120, so the visible part falls inside the
    // viewport.
    const QPoint offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    painter.drawImage(offset, displayImage(QSize(mWidth, mHeight)));
}

void Photo::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport size, so they are recomputed after the base class has
    // handled the resize.
    updateScrollRange();
}

// paintEvent() reads the scroll bars itself, so the deltas are not needed and a repaint is enough.
void Photo::scrollContentsBy(int, int) { viewport()->update(); }

void Photo::mouseReleaseEvent(QMouseEvent* event) {
    // A release after dragging outside the widget gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit OnClick();
    QAbstractScrollArea::mouseReleaseEvent(event);
}

} // namespace slidora
