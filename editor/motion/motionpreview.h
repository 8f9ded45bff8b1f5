#pragma once
// A small live preview of a slide coming in: the slide before it, then the slide's transition
// and the start of its pan-and-zoom, drawn by the frame renderer over and over while the
// preview is shown. User-interface thread only.

#include "model/motion.h"
#include "slideshow/render/framerenderer.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

class QTimer;

namespace slidora {

class FileSlideSource;

class MotionPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameMs = 33;

    explicit MotionPreview(QWidget* parent = nullptr);
    ~MotionPreview() override;

    /// The pictures of the slide before (empty: a blank slide, or none) and of the slide.
    void setPictures(const QString& before, const QString& slide);
    /// How the slide comes in and moves; the preview starts again.
    void setMotion(const ResolvedMotion& motion);
    /// The moment of the preview drawn now, in its own time.
    std::int64_t shownMs() const { return mShownMs; }
    /// Draws the preview at `ms` of its own time (tests; the timer does it when shown).
    void showMoment(std::int64_t ms);
    /// The length of one round of the preview.
    std::int64_t roundMs() const { return mTimeline.lengthMs(); }

    QSize sizeHint() const override { return {192, 108}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void advance();

    QString mBefore, mSlide;
    ResolvedMotion mMotion;
    Timeline mTimeline;
    std::unique_ptr<FileSlideSource> mSource;
    FrameRenderer mRenderer;
    QTimer* mTimer;
    QElapsedTimer mClock;
    std::int64_t mShownMs = 0;
};

} // namespace slidora
