/*
 * Draws a picture fitted into the widget with two frames over it, and turns mouse and wheel input
 * into new frame centres and scales. Frame centres are stored as fractions of the picture while
 * the mouse gives widget coordinates; pictureRect and frameRect do the conversion for painting and
 * hit testing alike. A press picks the frame and the kind of drag, and the moves after it go
 * through moveFrame or resizeFrame, which report by framesChanged. The setters only store and
 * repaint, without a signal.
 */
#include "editor/motion/framepicker.h"

#include "slideshow/render/framerenderer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace slidora {

namespace {
constexpr double HandleSize = 8.0;
// Indexed like mFrames: 0 is the start frame, 1 the end frame.
const QColor FrameColours[2] = {QColor(40, 200, 60), QColor(230, 50, 40)};
} // namespace

FramePicker::FramePicker(QWidget* parent) : QWidget(parent) {
    setObjectName("framePicker");
    setMinimumSize(160, 110);
    // Without tracking, move events come only while a button is down, and the cursor could not
    // change on hovering.
    setMouseTracking(true);
    // The 16:9 default stays when there is no primary screen or its size is empty.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        if (!screen->size().isEmpty()) mShape = screen->size();
}

void FramePicker::setPicture(const QImage& picture, QSize fullSize) {
    mPicture = picture;
    // The crop is worked out in pixels of the whole picture, so a reduced copy needs its full size
    // too; an empty one falls back to the copy's own size.
    mFullSize = fullSize.isEmpty() ? picture.size() : fullSize;
    update();
}

void FramePicker::setScreenShape(QSize shape) {
    if (!shape.isEmpty()) mShape = shape;
    update();
}

void FramePicker::setFrames(const PanZoomFrame& start, const PanZoomFrame& end) {
    mFrames[0] = clampedFrame(start);
    mFrames[1] = clampedFrame(end);
    update();
}

void FramePicker::setFramesShown(bool shown) {
    mFramesShown = shown;
    update();
}

QRect FramePicker::pictureRect() const {
    if (mFullSize.isEmpty()) return {};
    // Leaves 2 pixels free on each side: in a 240x160 widget a 4000x3000 picture is fitted into
    // 236x156, becomes 208x156 and lies at (16, 2).
    const QSize shown = mFullSize.scaled(size() - QSize(4, 4), Qt::KeepAspectRatio);
    return {(width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height()};
}

QRectF FramePicker::frameRect(int which) const {
    const QRect picture = pictureRect();
    if (picture.isEmpty()) return {};
    // The crop in picture pixels, then in the widget.
    const QRectF crop = FrameRenderer::cropRect(mFrames[which], mFullSize, mShape);
    // Each axis has its own factor, as rounding the fitted size to whole pixels can make them
    // differ slightly. With 4000 pixels shown 208 wide the factor is 0.052, so a crop 2000 wide is
    // drawn 104 wide.
    const double sx = double(picture.width()) / mFullSize.width();
    const double sy = double(picture.height()) / mFullSize.height();
    return {picture.x() + crop.x() * sx, picture.y() + crop.y() * sy, crop.width() * sx, crop.height() * sy};
}

void FramePicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QRect picture = pictureRect();
    if (mPicture.isNull() || picture.isEmpty()) {
        painter.setPen(palette().color(QPalette::BrightText));
        painter.drawText(rect(), Qt::AlignCenter, "No picture");
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture, mPicture);
    if (!mFramesShown) return;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int which : {1, 0}) { // the start frame on top
        const QRectF r = frameRect(which);
        QPen pen(FrameColours[which], which == mSelected ? 2.5 : 1.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        painter.setBrush(FrameColours[which]);
        painter.drawRect(QRectF(r.bottomRight() - QPointF(HandleSize, HandleSize), QSizeF(HandleSize, HandleSize)));
        painter.setPen(Qt::white);
        painter.drawText(r.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, which == 0 ? "1" : "2");
    }
}

bool FramePicker::onHandle(int which, QPointF point) const {
    const QRectF r = frameRect(which);
    // The hit area starts where the drawn handle does but reaches 2 pixels past the corner, so a
    // press just outside the frame still takes the handle.
    return QRectF(r.bottomRight() - QPointF(HandleSize, HandleSize), QSizeF(HandleSize + 2, HandleSize + 2))
        .contains(point);
}

int FramePicker::frameAt(QPointF point) const {
    if (!mFramesShown) return -1;
    // The selected frame is tried first, so where both lie a press keeps the one already being
    // edited. The handle is tested as well because it reaches beyond the frame.
    for (int which : {mSelected, 1 - mSelected})
        if (onHandle(which, point) || frameRect(which).contains(point)) return which;
    return -1;
}

void FramePicker::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    const int which = frameAt(at);
    if (event->button() != Qt::LeftButton || which < 0) return;
    mSelected = which;
    mDrag = onHandle(which, at) ? Drag::Resize : Drag::Move;
    // Keeps the distance from pointer to centre; without it the frame's centre would jump under
    // the pointer at the first move.
    mGrabOffset = frameRect(which).center() - at;
    update();
}

void FramePicker::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (mDrag == Drag::None) {
        const int which = frameAt(at);
        setCursor(which >= 0 && onHandle(which, at) ? Qt::SizeFDiagCursor
                  : which >= 0                      ? Qt::SizeAllCursor
                                                    : Qt::ArrowCursor);
        return;
    }
    if (mDrag == Drag::Move) {
        moveFrame(mSelected, at + mGrabOffset);
    } else {
        // The frame grows or shrinks about its centre so its corner follows the pointer.
        const QRectF r = frameRect(mSelected);
        const QRectF whole = frameRect(mSelected).isEmpty() ? QRectF() : r;
        // The axis on which the pointer is further out decides. With half sizes 50 and 30 and the
        // pointer 60 right of and 30 below the centre, the ratios are 1.2 and 1.0, so the scale
        // grows by 1.2. An empty frame divides by zero, and the check below drops the infinite or
        // NaN result, as it does a pointer up and left of the centre.
        const double ratio = std::max((at.x() - whole.center().x()) / (whole.width() / 2),
                                      (at.y() - whole.center().y()) / (whole.height() / 2));
        if (std::isfinite(ratio) && ratio > 0) resizeFrame(mSelected, mFrames[mSelected].scale * ratio);
    }
}

void FramePicker::mouseReleaseEvent(QMouseEvent*) { mDrag = Drag::None; }

void FramePicker::wheelEvent(QWheelEvent* event) {
    const int which = frameAt(event->position());
    if (which < 0) return;
    mSelected = which;
    // One wheel notch is 120 units: a notch up multiplies the scale by 0.95, two notches down by
    // about 1.108.
    const double steps = event->angleDelta().y() / 120.0;
    resizeFrame(which, mFrames[which].scale * std::pow(0.95, steps));
    event->accept();
}

void FramePicker::moveFrame(int which, QPointF centre) {
    const QRect picture = pictureRect();
    if (picture.isEmpty()) return;
    PanZoomFrame& f = mFrames[which];
    // Widget coordinates become fractions: with the picture at (16, 2) and 208x156 large, a centre
    // of (120, 80) gives 0.5 and 0.5. The return above also keeps these divisions from a zero
    // size.
    f.centreX = (centre.x() - picture.x()) / picture.width();
    f.centreY = (centre.y() - picture.y()) / picture.height();
    // Kept where the crop really lies, so a frame pushed against the edge does not drift.
    const QRectF crop = FrameRenderer::cropRect(clampedFrame(f), mFullSize, mShape);
    f.centreX = crop.center().x() / mFullSize.width();
    f.centreY = crop.center().y() / mFullSize.height();
    f = clampedFrame(f);
    update();
    emit framesChanged();
}

void FramePicker::resizeFrame(int which, double scale) {
    PanZoomFrame& f = mFrames[which];
    f.scale = scale;
    f = clampedFrame(f);
    // The new scale is stored first, so frameRect gives the centre of the new crop; moveFrame then
    // settles it inside the picture, repaints and emits.
    moveFrame(which, frameRect(which).center());
}

} // namespace slidora
