/*
 * Plays a two-slide show in a loop: the slide before, then the slide with its motion. New pictures
 * or motion rebuild the source and timeline, and a timer that runs only while the widget is shown
 * picks the moment from a clock. paintEvent just draws the stored moment.
 */
#include "editor/motion/motionpreview.h"

#include "slideshow/render/fileslidesource.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace slidora {

namespace {
/// The slide before stays this long, then the slide comes in and moves this long.
constexpr int BeforeSeconds = 1;
constexpr int AfterSeconds = 3;
} // namespace

MotionPreview::MotionPreview(QWidget* parent) : QWidget(parent), mTimer(new QTimer(this)) {
    setObjectName("motionPreview");
    setMinimumSize(160, 90);
    mTimer->setInterval(FrameMs);
    connect(mTimer, &QTimer::timeout, this, &MotionPreview::advance);
    rebuild();
}

// Defined here because deleting mSource needs the complete FileSlideSource, which the header only
// declares.
MotionPreview::~MotionPreview() = default;

void MotionPreview::setPictures(const QString& before, const QString& slide) {
    mBefore = before;
    mSlide = slide;
    rebuild();
}

void MotionPreview::setMotion(const ResolvedMotion& motion) {
    mMotion = motion;
    rebuild();
}

void MotionPreview::rebuild() {
    mSource = std::make_unique<FileSlideSource>(std::vector<QString>{mBefore, mSlide},
                                                std::vector<SlideCaption>{});
    mRenderer.clearCache();
    TimelineSlideInput before;
    before.delaySeconds = BeforeSeconds;
    TimelineSlideInput slide;
    // Delays are whole seconds, so the transition is rounded up: 1500 ms gives 3 + 2 = 5 seconds.
    slide.delaySeconds = AfterSeconds + int(std::ceil(mMotion.transition.durationMs / 1000.0));
    slide.motion = mMotion;
    const std::vector<TimelineSlideInput> inputs = {before, slide};
    mTimeline = Timeline(inputs);
    mClock.start();
    showMoment(0);
}

void MotionPreview::advance() {
    // At least 1, as the remainder below cannot be taken by zero.
    const std::int64_t round = std::max<std::int64_t>(1, mTimeline.lengthMs());
    showMoment(mClock.elapsed() % round);
}

void MotionPreview::showMoment(std::int64_t ms) {
    mShownMs = ms;
    update();
}

void MotionPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    mRenderer.draw(painter, rect(), mTimeline, mTimeline.stateAt(mShownMs), *mSource,
                   {Qt::black, false});
}

void MotionPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restarted so that each showing begins with the slide before.
    mClock.start();
    mTimer->start();
}

void MotionPreview::hideEvent(QHideEvent* event) {
    mTimer->stop();
    QWidget::hideEvent(event);
}

} // namespace slidora
