// Transitions and pan-and-zoom at 1920 × 1080 between two 24-megapixel photos:
//  1. the frame renderer's time per frame (median and 99th percentile) for a crossfade and for
//     an automatic pan-and-zoom, pictures decoded at display size as the viewer holds them;
//     run on one core (run-motion-bench.sh pins the process);
//  2. the viewer's time from a slide's due moment to the first frame of its transition, with
//     the next picture read ahead while the slide before is shown.
//   motionbench DIR [FRAMES]
// DIR holds the pictures photo1.jpg and photo2.jpg (run-motion-bench.sh makes them).
#include "editor/editor.h"
#include "editor/viewer/slidepicture.h"
#include "editor/viewer/viewerslidesource.h"
#include "editor/viewer/viewerwindow.h"
#include "viewerdoubles.h"
#include "slideshow/render/framerenderer.h"
#include "tests/support/openedshow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

using namespace slidora;
using slidora::bench::BenchClock;
using slidora::bench::NoSettings;

namespace {

/// Two photos decoded as the viewer decodes them for the frame.
class DecodedSlides : public SlideSource {
public:
    explicit DecodedSlides(QStringList paths) : mPaths(std::move(paths)) {}
    SlidePicture picture(int index, QSize box, PictureFit fit) override {
        for (const Kept& k : mKept)
            if (k.index == index && k.box == box && k.fit == fit) return k.picture;
        mKept.push_back({index, box, fit, slidePictureOf(decodeForFrame(mPaths.at(index), box, fit))});
        return mKept.back().picture;
    }

private:
    struct Kept {
        int index;
        QSize box;
        PictureFit fit;
        SlidePicture picture;
    };
    QStringList mPaths;
    std::vector<Kept> mKept;
};

struct Figures {
    double median = 0, p99 = 0, worst = 0;
};

Figures figuresOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return {};
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * (ms.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.99), ms.back()};
}

/// The renderer's time per frame over `frames` frames spread across `fromMs`..`toMs`.
Figures renderFrames(const Timeline& timeline, SlideSource& slides, std::int64_t fromMs,
                     std::int64_t toMs, int frames) {
    const QSize size(1920, 1080);
    QImage frame(size, QImage::Format_RGB32);
    FrameRenderer renderer;
    {
        // Warm: the pictures decoded and kept, as the read-ahead leaves them.
        QPainter painter(&frame);
        renderer.draw(painter, frame.rect(), timeline, timeline.stateAt(fromMs), slides);
        renderer.draw(painter, frame.rect(), timeline, timeline.stateAt(toMs), slides);
    }
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const std::int64_t t = fromMs + (toMs - fromMs) * i / std::max(1, frames - 1);
        QElapsedTimer timer;
        timer.start();
        QPainter painter(&frame);
        renderer.draw(painter, frame.rect(), timeline, timeline.stateAt(t), slides);
        painter.end();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return figuresOf(ms);
}

TimelineSlideInput slideInput(int delay, TransitionKind kind, PanZoomMode pan) {
    TimelineSlideInput in;
    in.delaySeconds = delay;
    in.motion.transition = {kind, 1000};
    in.motion.panZoom.mode = pan;
    return in;
}

/// The viewer playing the two photos with a crossfade: from the second slide's due moment to
/// its transition's first frame on screen, with the read-ahead, `rounds` times; and the time
/// the viewer takes to paint a frame halfway through the transition (both pictures blended).
std::pair<Figures, Figures> dueToFirstFrames(Editor& editor, int rounds) {
    BenchClock clock;
    ViewerWindow viewer(editor.document(), editor.settings(), editor.window());
    viewer.setTickClock(clock);
    viewer.resize(1920 + 150, 1080 + 120); // a display panel of about 1920 × 1080
    viewer.openShow(false);
    QApplication::processEvents();
    const QSize panel = viewer.displayPanel->contentsRect().size();
    std::printf("viewer display panel %dx%d, drawn through the renderer: %s\n", panel.width(),
                panel.height(), viewer.rendersFrames() ? "yes" : "no");
    viewer.play();
    std::vector<double> first, halfway;
    QElapsedTimer timer;
    bool waiting = false;
    QObject::connect(&viewer, &ShowWindow::frameDrawn, [&](int, double transition) {
        if (waiting && transition < 1.0) first.push_back(double(timer.nsecsElapsed()) / 1e6);
        waiting = false;
    });
    for (int i = 0; i < rounds; ++i) {
        // The slide before shows; its successor is read ahead meanwhile.
        QThread::msleep(1500);
        QApplication::processEvents();
        clock.now = *viewer.playback().nextDue();
        waiting = true;
        timer.start();
        viewer.wake(); // draws the first frame of the transition
        waiting = false;
        clock.now += 500;
        QElapsedTimer paint;
        paint.start();
        viewer.motionView->repaint();
        halfway.push_back(double(paint.nsecsElapsed()) / 1e6);
        // Let the transition finish, as a show would.
        clock.now += 1100;
        QApplication::processEvents();
    }
    viewer.close();
    return {figuresOf(first), figuresOf(halfway)};
}

void print(const char* what, const Figures& f) {
    std::printf("%-44s median %6.2f ms   99th %6.2f ms   worst %6.2f ms\n", what, f.median, f.p99, f.worst);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: motionbench DIR [FRAMES]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const int frames = argc > 2 ? std::max(10, std::atoi(argv[2])) : 600;
    const QStringList photos = {dir.filePath("photo1.jpg"), dir.filePath("photo2.jpg")};
    for (const QString& photo : photos)
        if (!QFile::exists(photo)) {
            std::fprintf(stderr, "missing %s\n", qPrintable(photo));
            return 2;
        }

    DecodedSlides slides(photos);
    {
        const std::vector<TimelineSlideInput> show = {slideInput(4, TransitionKind::Cut, PanZoomMode::Off),
                                                      slideInput(4, TransitionKind::Crossfade, PanZoomMode::Off)};
        const Timeline timeline(show);
        print("crossfade frame, 1920x1080", renderFrames(timeline, slides, 4000, 4999, frames));
    }
    {
        const std::vector<TimelineSlideInput> show = {slideInput(6, TransitionKind::Cut, PanZoomMode::Auto),
                                                      slideInput(6, TransitionKind::Cut, PanZoomMode::Auto)};
        const Timeline timeline(show);
        print("pan-and-zoom frame, 1920x1080", renderFrames(timeline, slides, 0, 5999, frames));
    }
    {
        const std::vector<TimelineSlideInput> show = {slideInput(6, TransitionKind::Cut, PanZoomMode::Auto),
                                                      slideInput(6, TransitionKind::Crossfade, PanZoomMode::Auto)};
        const Timeline timeline(show);
        print("crossfade of two pan-and-zooms, 1920x1080", renderFrames(timeline, slides, 6000, 6999, frames));
    }

    NoSettings store;
    Editor editor(store);
    ShowMotion motion;
    motion.transition = {TransitionKind::Crossfade, 1000};
    for (int i = 0; i < 8; ++i) {
        TSlideRecord record = newSlideRecord(QFile::encodeName(photos[i % 2]).toStdString(), {});
        record.DelaySeconds = 3;
        test::appendOpenedSlide(editor.document(), record);
    }
    {
        ShowDocument::Step step(editor.document(), "bench");
        editor.document().setShowMotion(motion);
    }
    const auto [first, halfway] = dueToFirstFrames(editor, 8);
    print("due moment to first transition frame", first);
    print("viewer's frame halfway through it", halfway);
    return 0;
}
