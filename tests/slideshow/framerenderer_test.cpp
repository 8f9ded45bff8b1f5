// The frame renderer, checked on its pixels: a crossfade halfway is the even mix, a wipe
// halfway has its edge in the middle, pan-and-zoom starts and ends on its crops, pictures are
// fitted as the viewer always fitted them, and captions are wrapped, never cut.
#include "slideshow/render/fileslidesource.h"
#include "slideshow/render/framerenderer.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace slidora {
namespace {

/// Slides whose pictures are given as images.
class ImageSlides : public SlideSource {
public:
    // Keyed by slide index; an index without an entry is a blank slide.
    std::map<int, QImage> images;
    std::map<int, SlideCaption> captions;
    // Ignores the size and fit asked for and gives the picture at its full size, so that all
    // scaling seen in a frame is the renderer's own.
    SlidePicture picture(int index, QSize, PictureFit) override {
        auto it = images.find(index);
        if (it == images.end()) return {};
        return slidePictureFrom(it->second, it->second.size());
    }
    // A slide without a caption gets an empty one, which the lookup adds to the map.
    SlideCaption caption(int index) override { return captions[index]; }
};

QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The transition belongs to the slide it brings in, not to the one that leaves. By default the
// slide simply cuts in.
TimelineSlideInput slide(int delay, TransitionKind kind = TransitionKind::Cut, int ms = 1000) {
    TimelineSlideInput in;
    in.delaySeconds = delay;
    in.motion.transition = {kind, ms};
    return in;
}

/// Two slides of 2 s, red then blue, the blue one coming in with `kind` over 1 s: its
/// transition is halfway at 2.5 s.
struct RedToBlue {
    // The pictures have the default frame's size, so nothing is scaled and there are no bars: a
    // pixel that is neither red nor blue comes from the transition.
    explicit RedToBlue(TransitionKind kind, QSize size = {200, 100}) {
        slides.images[0] = solid(size, Qt::red);
        slides.images[1] = solid(size, Qt::blue);
        const std::vector<TimelineSlideInput> show = {slide(2), slide(2, kind)};
        timeline = Timeline(show);
    }
    // The same renderer serves successive calls, and tests ask for times out of order, so a frame
    // must not depend on the one drawn before it.
    QImage at(std::int64_t ms, QSize size = {200, 100}) {
        return renderer.render(timeline, ms, size, slides);
    }
    ImageSlides slides;
    Timeline timeline;
    FrameRenderer renderer;
};

// Compares channel by channel and leaves alpha out; with levels at 0 the colours must match
// exactly.
bool near(QRgb a, QColor b, int levels) {
    return std::abs(qRed(a) - b.red()) <= levels && std::abs(qGreen(a) - b.green()) <= levels &&
           std::abs(qBlue(a) - b.blue()) <= levels;
}

TEST(FrameRenderer, CrossfadeHalfwayIsTheEvenMixOfRedAndBlue) {
    RedToBlue show(TransitionKind::Crossfade);
    const QImage frame = show.at(2500);
    // Two corners and the middle, to show that the mix covers the whole frame. Half of 255 is
    // 127.5, so a tolerance of 2 leaves room for rounding either way.
    for (const QPoint p : {QPoint(0, 0), QPoint(100, 50), QPoint(199, 99)})
        EXPECT_TRUE(near(frame.pixel(p), QColor(128, 0, 128), 2))
            << std::hex << frame.pixel(p) << " at " << p.x() << "," << p.y();
    // The last millisecond before the blue slide starts at 2000; the check after it is at 3000,
    // when the 1000 ms transition is just over.
    EXPECT_TRUE(near(show.at(1999).pixel(10, 10), Qt::red, 0)) << "before: the red slide";
    EXPECT_TRUE(near(show.at(3000).pixel(10, 10), Qt::blue, 0)) << "after: the blue slide";
    // A tenth of the way in. Only the order of the two colours is checked, so the test does not
    // tie the mix to an exact curve.
    const QRgb early = show.at(2100).pixel(10, 10);
    EXPECT_GT(qRed(early), qBlue(early)) << "early on, mostly the old slide";
}

// Two pixels of the halfway frame: one where the old slide must still show and one where the new
// one already does.
struct WipeCase {
    TransitionKind kind;
    QPoint oldSide;
    QPoint newSide;
};

void PrintTo(const WipeCase& c, std::ostream* os) { *os << transitionName(c.kind); }

class Wipe : public testing::TestWithParam<WipeCase> {};

// For wipes and pushes the two pixels are neighbours across the edge, and the tolerance is 0, so
// an edge one pixel off or blended fails. Iris and Zoom are checked near a corner and in the
// middle, since they open from there.
TEST_P(Wipe, HalfwayHasItsEdgeInTheMiddle) {
    const WipeCase c = GetParam();
    RedToBlue show(c.kind);
    const QImage frame = show.at(2500);
    EXPECT_TRUE(near(frame.pixel(c.oldSide), Qt::red, 0)) << c.oldSide.x() << "," << c.oldSide.y();
    EXPECT_TRUE(near(frame.pixel(c.newSide), Qt::blue, 0)) << c.newSide.x() << "," << c.newSide.y();
}

// A 200 × 100 frame: the edge between x = 99 and 100, or between y = 49 and 50.
INSTANTIATE_TEST_SUITE_P(
    FrameRenderer, Wipe,
    testing::Values(WipeCase{TransitionKind::WipeLeft, {99, 50}, {100, 50}},
                    WipeCase{TransitionKind::WipeRight, {100, 50}, {99, 50}},
                    WipeCase{TransitionKind::WipeUp, {100, 49}, {100, 50}},
                    WipeCase{TransitionKind::WipeDown, {100, 50}, {100, 49}},
                    WipeCase{TransitionKind::PushLeft, {99, 50}, {100, 50}},
                    WipeCase{TransitionKind::PushRight, {100, 50}, {99, 50}},
                    WipeCase{TransitionKind::PushUp, {100, 49}, {100, 50}},
                    WipeCase{TransitionKind::PushDown, {100, 50}, {100, 49}},
                    WipeCase{TransitionKind::Iris, {2, 2}, {100, 50}},
                    WipeCase{TransitionKind::Zoom, {2, 2}, {100, 50}}),
    [](const auto& info) {
        // GoogleTest does not accept hyphens in test names, so they are taken out of the
        // transition's name.
        std::string name(transitionName(info.param.kind));
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

TEST(FrameRenderer, PushMovesTheOldSlideOutAsTheNewOneComesIn) {
    // The old slide: left half green, right half red; halfway through a push to the left, its
    // right half fills the left half of the frame.
    RedToBlue show(TransitionKind::PushLeft);
    QImage old = solid({200, 100}, Qt::green);
    // The unnamed painter ends with this statement, so the drawing is finished before the image is
    // copied into the slides.
    QPainter(&old).fillRect(100, 0, 100, 100, Qt::red);
    show.slides.images[0] = old;
    // Halfway, the old slide has moved 100 pixels: x = 10 shows its column 110, which is red. A
    // wipe would leave it in place and show green there.
    const QImage frame = show.at(2500);
    EXPECT_TRUE(near(frame.pixel(10, 50), Qt::red, 0));
    EXPECT_TRUE(near(frame.pixel(190, 50), Qt::blue, 0));
}

// The old slide goes to the colour in the first half and the new one comes out of it in the
// second, so the two never mix.
TEST(FrameRenderer, FadeThroughBlackAndWhitePassTheirColourHalfway) {
    RedToBlue black(TransitionKind::FadeThroughBlack);
    EXPECT_TRUE(near(black.at(2500).pixel(50, 50), Qt::black, 1));
    // A quarter of the way through. Red is partly gone and blue is still 0, so the new slide has
    // not begun to show.
    const QRgb darkening = black.at(2250).pixel(50, 50);
    EXPECT_TRUE(qRed(darkening) > 20 && qRed(darkening) < 235 && qBlue(darkening) == 0)
        << "the red slide, darker: " << std::hex << darkening;
    RedToBlue white(TransitionKind::FadeThroughWhite);
    EXPECT_TRUE(near(white.at(2500).pixel(50, 50), Qt::white, 1));
    // Three quarters through. White and blue both have a full blue channel, so it has to stay at
    // 255 while red falls from 255 towards 0.
    const QRgb clearing = white.at(2750).pixel(50, 50);
    EXPECT_TRUE(qRed(clearing) > 20 && qRed(clearing) < 235 && qBlue(clearing) == 255)
        << "the blue slide, still light: " << std::hex << clearing;
}

// Two renderers and freshly built timelines must agree, so the choice of transition has to follow
// from the show itself and not from a generator's running state.
TEST(FrameRenderer, RandomTransitionsDrawTheSameFramesEachTime) {
    std::vector<TimelineSlideInput> show(6, slide(2, TransitionKind::Random));
    ImageSlides slides;
    for (int i = 0; i < 6; ++i) slides.images[i] = solid({64, 48}, QColor::fromHsv(i * 60, 255, 255));
    FrameRenderer first, second;
    // Takes frames at 2300, 4300 and so on to 10300, each 300 ms into one of the five slides after
    // the first and so inside its 1000 ms transition.
    for (std::int64_t t = 2300; t < 12000; t += 2000)
        EXPECT_EQ(first.render(Timeline(show), t, {64, 48}, slides),
                  second.render(Timeline(show), t, {64, 48}, slides))
            << t;
}

/// A 400 × 300 picture whose every pixel is different, to compare crops exactly.
QImage patterned() {
    QImage image(400, 300, QImage::Format_RGB32);
    // Red and green carry the column and row modulo 256, and blue tells which block of 256 they
    // are in: pixel (300, 260) becomes 44, 4, 192.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 64 + (y / 256) * 128));
    return image;
}

TEST(FrameRenderer, PanZoomStartsAndEndsOnItsCrops) {
    TimelineSlideInput in = slide(4);
    // A crop is its centre and its size as shares of the picture. Half of 400 × 300 is 200 × 150,
    // so the first crop starts at (0, 0) and the second at (200, 150).
    in.motion.panZoom = {PanZoomMode::Frames, {0.25, 0.25, 0.5}, {0.75, 0.75, 0.5}};
    const std::vector<TimelineSlideInput> show = {in};
    const Timeline timeline(show);
    ImageSlides slides;
    slides.images[0] = patterned();
    FrameRenderer renderer;
    // The frame has the picture's shape, so a half-size crop maps pixel for pixel.
    const QImage start = renderer.render(timeline, 0, {200, 150}, slides);
    // Asks for the very end of the show, where the last crop must still be drawn rather than a
    // blank frame or the first one again.
    const QImage end = renderer.render(timeline, timeline.lengthMs(), {200, 150}, slides);
    // Compared for equality, so at this one-to-one scale the renderer may not smooth or shift the
    // picture even slightly.
    EXPECT_EQ(start, patterned().copy(0, 0, 200, 150));
    EXPECT_EQ(end, patterned().copy(200, 150, 200, 150));
    EXPECT_NE(renderer.render(timeline, 2000, {200, 150}, slides), start) << "it moves";
}

TEST(FrameRenderer, CropsHaveTheScreensShapeAndStayInsideThePicture) {
    // A 16:9 frame over a 4:3 picture: the whole crop spans the width.
    const QRectF whole = FrameRenderer::cropRect({0.5, 0.5, 1.0}, {400, 300}, {160, 90});
    // At full width the height is 400 × 90 / 160 = 225, and centring that in 300 leaves 37.5
    // above.
    EXPECT_DOUBLE_EQ(whole.width(), 400);
    EXPECT_DOUBLE_EQ(whole.height(), 225);
    EXPECT_DOUBLE_EQ(whole.top(), 37.5);
    // Centred on the bottom left corner, a crop of 200 × 112.5 would reach outside on two sides.
    // It is moved, not shrunk, and so ends up at x = 0 and y = 187.5.
    const QRectF corner = FrameRenderer::cropRect({0.0, 1.0, 0.5}, {400, 300}, {160, 90});
    EXPECT_EQ(corner, QRectF(0, 300 - 112.5, 200, 112.5)) << "moved back inside";
}

TEST(FrameRenderer, AutomaticPanZoomFillsTheFrameAndMovesGently) {
    TimelineSlideInput in = slide(5);
    in.motion.panZoom.mode = PanZoomMode::Auto;
    const std::vector<TimelineSlideInput> show = {in};
    const Timeline timeline(show);
    ImageSlides slides;
    slides.images[0] = patterned();
    FrameRenderer renderer;
    const QImage first = renderer.render(timeline, 0, {160, 90}, slides);
    const QImage next = renderer.render(timeline, 40, {160, 90}, slides);
    // The pattern is black at its pixel (0, 0) alone, so black in a corner of the frame means a
    // bar, unless the crop starts exactly there.
    EXPECT_NE(first.pixel(0, 0), qRgb(0, 0, 0)) << "no bars: the crop fills the frame";
    EXPECT_NE(first.pixel(159, 89), qRgb(0, 0, 0));
    int difference = 0;
    // Green holds the picture's row, so this adds up how far the middle line has moved up or down
    // in 40 ms; on average it must stay below two rows.
    for (int x = 0; x < 160; ++x) difference += std::abs(qGreen(first.pixel(x, 45)) - qGreen(next.pixel(x, 45)));
    EXPECT_LT(difference / 160.0, 2.0) << "one frame later, little has moved";
}

// The expected rectangle is given as x, y, width and height within the frame.
struct FitCase {
    QSize picture;
    QSize frame;
    QRect expected;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.picture.width() << "x" << c.picture.height() << " in " << c.frame.width() << "x"
        << c.frame.height();
}

class Fit : public testing::TestWithParam<FitCase> {};

TEST_P(Fit, AsTheViewerAlwaysFittedPictures) {
    const FitCase c = GetParam();
    EXPECT_EQ(FrameRenderer::fittedRect(c.picture, c.frame), c.expected);
}

// Small pictures are centred but not enlarged, and halves round down: (303 - 150) / 2 = 76.5 gives
// 76. Large ones shrink to the tighter side: 2400 × 1800 scales by 303 / 1800 to 404 × 303,
// leaving 8 on the left, and 100 × 1000 becomes 30 wide.
INSTANTIATE_TEST_SUITE_P(FrameRenderer, Fit,
                         testing::Values(FitCase{{200, 150}, {420, 303}, {110, 76, 200, 150}},
                                         FitCase{{420, 100}, {420, 303}, {0, 101, 420, 100}},
                                         FitCase{{2400, 1800}, {420, 303}, {8, 0, 404, 303}},
                                         FitCase{{100, 1000}, {420, 303}, {195, 0, 30, 303}}));

TEST(FrameRenderer, FittedPictureIsDrawnOnTheBackgroundAtItsPlace) {
    ImageSlides slides;
    slides.images[0] = solid({200, 150}, Qt::red);
    const std::vector<TimelineSlideInput> show = {slide(3)};
    FrameRenderer renderer;
    const QImage frame = renderer.render(Timeline(show), 0, {420, 303}, slides);
    // The fitted rectangle runs from (110, 76) to (309, 225) inclusive. These are its first and
    // last pixels, and the two checked next lie just outside it.
    EXPECT_TRUE(near(frame.pixel(110, 76), Qt::red, 0));
    EXPECT_TRUE(near(frame.pixel(309, 225), Qt::red, 0));
    EXPECT_TRUE(near(frame.pixel(109, 76), Qt::black, 0));
    EXPECT_TRUE(near(frame.pixel(310, 226), Qt::black, 0));
}

TEST(FrameRenderer, ABlankSlideIsTheBackground) {
    ImageSlides slides; // no picture for slide 0
    const std::vector<TimelineSlideInput> show = {slide(3)};
    FrameRenderer renderer;
    // The background is set to white here because the default is black, which an undrawn frame
    // could also show.
    const QImage frame = renderer.render(Timeline(show), 0, {64, 48}, slides, {Qt::white, true});
    EXPECT_TRUE(near(frame.pixel(30, 20), Qt::white, 0));
}

TEST(FrameRenderer, LongCaptionsWrapOnABandAndAreNeverCut) {
    SlideCaption caption;
    caption.text = QString("Summer holiday at the lake with the whole family and the dog ").repeated(4);
    caption.font = QFont("DejaVu Sans");
    caption.font.setPointSize(28);
    caption.colour = Qt::white;
    // A narrow frame, a large one and a flat one; the last leaves the least height for a caption
    // set at 28 points.
    for (const QSize frame : {QSize(420, 303), QSize(1920, 1080), QSize(640, 200)}) {
        const auto layout = FrameRenderer::layoutCaption(caption, frame);
        EXPECT_LE(layout.band.height(), frame.height() * FrameRenderer::MaxBandShare) << frame.width();
        // The bottom of a QRect is its last row, not the one after it, so a band that touches the
        // frame's edge ends at height - 1.
        EXPECT_EQ(layout.band.bottom(), frame.height() - 1) << "over the lower part";
        EXPECT_TRUE(layout.band.contains(layout.text)) << frame.width();
        // Measured with the layout's own font, which need not have the size the caption asked for.
        EXPECT_GT(layout.text.height(), QFontMetrics(layout.font).height()) << "wrapped";
        // Lays the text out again at the same width with practically unlimited height, to learn
        // how much it really needs. If the band had cut the text, this would be more than the
        // layout's height.
        const QRect needed = QFontMetrics(layout.font).boundingRect(
            QRect(0, 0, layout.text.width(), 1 << 20), Qt::AlignHCenter | Qt::TextWordWrap, caption.text);
        EXPECT_LE(needed.height(), layout.text.height()) << "the whole text fits";
    }
    // Drawn: the band is light or dark against the text, over the picture's bottom.
    ImageSlides slides;
    slides.images[0] = solid({420, 303}, Qt::red);
    slides.captions[0] = caption;
    const std::vector<TimelineSlideInput> show = {slide(3)};
    FrameRenderer renderer;
    const QImage frame = renderer.render(Timeline(show), 0, {420, 303}, slides);
    // Close to the left edge and three rows above the bottom, where the band covers plain red. The
    // pixel at the top, checked next, must remain untouched.
    const QRgb underBand = frame.pixel(2, 300);
    EXPECT_LT(qRed(underBand), 200) << "darkened by the band";
    EXPECT_TRUE(near(frame.pixel(2, 2), Qt::red, 0)) << "the top is the picture";
}

TEST(FileSlideSource, DecodesReducedAndKeepsTheFullSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.png");
    ASSERT_TRUE(solid({1600, 1200}, Qt::green).save(path));
    // The empty second path is a slide without a picture.
    FileSlideSource source({path, QString()}, {});
    // To cover the frame, the picture has to reach at least 300 × 150 in both directions, yet come
    // out smaller than the file. The full size is still reported as 1600 × 1200, so the reduction
    // is not mistaken for the picture's own size.
    const SlidePicture covering = source.picture(0, {300, 150}, PictureFit::Cover);
    EXPECT_EQ(covering.fullSize, QSize(1600, 1200));
    EXPECT_LT(covering.image.width(), 1600);
    EXPECT_GE(covering.image.width(), 300);
    EXPECT_GE(covering.image.height(), 150);
    EXPECT_EQ(covering.image.format(), QImage::Format_RGB32) << "opaque";
    // Fitted whole, the height decides: 1200 goes into 150 eight times, and 1600 / 8 = 200.
    const SlidePicture fitted = source.picture(0, {300, 150}, PictureFit::Contain);
    EXPECT_EQ(fitted.image.size(), QSize(200, 150)) << "exactly its fitted size";
    EXPECT_TRUE(source.picture(1, {200, 150}, PictureFit::Contain).image.isNull()) << "blank";
}

} // namespace
} // namespace slidora
