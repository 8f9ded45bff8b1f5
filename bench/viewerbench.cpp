// Slide change in the viewer: the time from a slide's due time to the next slide painted, for
// 24-megapixel JPEGs in a 1280 × 800 and a 1920 × 1080 window, with and without reading the
// next picture ahead, side by side in one run.
//   viewerbench DIR [SLIDES]
// DIR holds (or receives) the pictures; run-viewer-bench.sh makes them with ImageMagick.
// The machine is woken at exactly its due time through a test clock, so the figure is the
// viewer's own work (decode unless read ahead, placing, painting), not timer latency. Between
// slides the bench pauses as a show would, so the read-ahead has time to finish.
#include "editor/editor.h"
#include "editor/shell/waitwithmessages.h"
#include "editor/viewer/slidepicture.h"
#include "editor/viewer/viewerwindow.h"
#include "viewerdoubles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace slidora;
using slidora::bench::BenchClock;
using slidora::bench::NoSettings;

namespace {

struct Figures {
    double median = 0, worst = 0;
};

Figures measure(Editor& editor, QSize size, bool prefetch, int changes) {
    BenchClock clock;
    ViewerWindow viewer(editor.document(), editor.settings(), editor.window());
    viewer.setTickClock(clock);
    viewer.prefetcher().setEnabled(prefetch);
    viewer.resize(size);
    viewer.openShow(false);
    QApplication::processEvents();
    viewer.play();
    QElapsedTimer timer;
    std::vector<double> ms;
    QObject::connect(&viewer, &ViewerWindow::slideDisplayed, [&] {
        if (timer.isValid()) ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    });
    for (int i = 0; i < changes; ++i) {
        // A show leaves the slide up for seconds; the read-ahead runs meanwhile.
        QThread::msleep(prefetch ? 900 : 50);
        QApplication::processEvents();
        const std::optional<std::int32_t> due = viewer.playback().nextDue();
        if (!due) break;
        clock.now = *due;
        timer.start();
        viewer.wake();
        timer.invalidate();
    }
    viewer.close();
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return {};
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewerbench DIR [SLIDE CHANGES]\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const int changes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
    const QStringList files = dir.entryList({"*.jpg"}, QDir::Files, QDir::Name);
    if (files.size() < 2) {
        std::fprintf(stderr, "%s: needs at least two JPEGs\n", argv[1]);
        return 2;
    }
    NoSettings store;
    Editor main(store);
    main.settings().update([&](Settings& s) { s.loopSlideShow = true; });
    main.settings().update([&](Settings& s) { s.hideEditor = true; });
    std::vector<TSlideRecord> records;
    for (const QString& name : files) {
        TSlideRecord record = newSlideRecord(QFile::encodeName(dir.filePath(name)).toStdString(), {});
        record.DelaySeconds = 5;
        records.push_back(record);
    }
    main.document().reset(records);
    std::printf("%d pictures of %s, %d slide changes each, due time to painted (ms)\n",
                int(files.size()), qPrintable(files.first()), changes);
    std::printf("%-12s %22s %22s\n", "window", "without read-ahead", "with read-ahead");
    std::printf("%-12s %10s %11s %10s %11s\n", "", "median", "worst", "median", "worst");
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        const Figures without = measure(main, size, false, changes);
        const Figures with = measure(main, size, true, changes);
        std::printf("%4d x %-5d %10.1f %11.1f %10.1f %11.1f\n", size.width(), size.height(),
                    without.median, without.worst, with.median, with.worst);
    }
    return 0;
}
