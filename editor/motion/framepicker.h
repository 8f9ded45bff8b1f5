#pragma once
// The picture of a slide with its pan-and-zoom's start and end frames drawn on it, which the
// user drags into place: a press inside a frame takes it (the start frame, green and marked 1,
// wins where both lie), dragging moves it, dragging its corner handle or turning the wheel
// over it makes it larger or smaller. Frames have the screen's shape and stay inside the
// picture (FrameRenderer::cropRect). User-interface thread only.

#include "model/motion.h"

#include <QImage>
#include <QWidget>

namespace slidora {

class FramePicker : public QWidget {
    Q_OBJECT
public:
    explicit FramePicker(QWidget* parent = nullptr);

    /// The picture shown (any size; drawn fitted) and the size of the whole picture.
    void setPicture(const QImage& picture, QSize fullSize);
    /// The shape of the screen the frames are for (the primary screen's by default).
    void setScreenShape(QSize shape);
    void setFrames(const PanZoomFrame& start, const PanZoomFrame& end);
    /// Whether the frames are drawn (not for a slide without pan-and-zoom).
    void setFramesShown(bool shown);
    bool framesShown() const { return mFramesShown; }
    PanZoomFrame startFrame() const { return mFrames[0]; }
    PanZoomFrame endFrame() const { return mFrames[1]; }
    /// 0: the start frame is being moved, 1: the end frame.
    int selectedFrame() const { return mSelected; }

    /// Where frame `which` (0 start, 1 end) lies in widget coordinates.
    QRectF frameRect(int which) const;
    /// The rectangle the picture is drawn in.
    QRect pictureRect() const;

    QSize sizeHint() const override { return {240, 160}; }

signals:
    void framesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Drag { None, Move, Resize };
    int frameAt(QPointF point) const;
    bool onHandle(int which, QPointF point) const;
    void moveFrame(int which, QPointF centre);
    void resizeFrame(int which, double scale);

    QImage mPicture;
    QSize mFullSize;
    QSize mShape{16, 9};
    PanZoomFrame mFrames[2];
    int mSelected = 0;
    bool mFramesShown = true;
    Drag mDrag = Drag::None;
    QPointF mGrabOffset;
};

} // namespace slidora
