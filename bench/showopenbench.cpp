// Show-open benchmark: opens a show document of 500 slides whose pictures are 12-megapixel
// JPEGs through the editor's own command (ShowFileCommands::loadShowFile on a shown main
// window), and sets it against the single-core cost of the same tiles:
//   (a) SlideThumbs::tileForFile for each distinct picture, one after another on this thread
//       (median over the pictures of each picture's best time);
//   (b) wall seconds from calling loadShowFile to its return, when the last tile is made
//       (best and median of the runs);
// and prints (b) / (500 × (a)) against the target.
//
// Proof beside the figures, counted without touching the product code:
//   decodes  every libjpeg decode start goes through __wrap_jpeg_start_decompress (the
//            target links with --wrap), which counts it, notes whether it ran on the
//            user-interface thread and whether it was a reduced (DCT-scaled) decode;
//   paints   an application event filter counts paint events during the open: the counter
//            label's own, its ancestors' within the label's rectangle (the background behind
//            a non-opaque label), and everything else;
//   tiles    every tile of the opened show must equal the tile made sequentially in (a).
// The (a) passes are interleaved with the (b) runs, so load from other programs on the
// machine falls on both sides alike.
//   showopenbench DIR [COUNT] [RUNS]      (DIR holds photo1.jpg .. photoCOUNT.jpg)

#include "editor/editor.h"
#include "editor/shell/confirmdialog.h"
#include "editor/show/countertext.h"
#include "editor/show/showfilecommands.h"
#include "editor/show/slidethumbs.h"
#include "imaging/photo.h"
#include "model/showdocument.h"
#include "tests/support/memorysettingsstore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPaintEvent>
#include <QThread>

#include <cstdio>
#include <jpeglib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int slideCount = 500;
constexpr double Target = 0.65;

using Clock = std::chrono::steady_clock;

// ---- Decode counting (libjpeg's decode start, wrapped at link time)

struct DecodeCounts {
    std::atomic<int> total{0};
    std::atomic<int> onUiThread{0};
    std::atomic<int> fullSize{0};
    void reset() { total = 0, onUiThread = 0, fullSize = 0; }
};

DecodeCounts& decodeCounts() {
    static DecodeCounts counts;
    return counts;
}

std::thread::id& uiThread() {
    static std::thread::id id;
    return id;
}

} // namespace

extern "C" boolean __real_jpeg_start_decompress(j_decompress_ptr cinfo);

extern "C" boolean __wrap_jpeg_start_decompress(j_decompress_ptr cinfo) {
    const boolean started = __real_jpeg_start_decompress(cinfo);
    DecodeCounts& counts = decodeCounts();
    ++counts.total;
    if (std::this_thread::get_id() == uiThread()) ++counts.onUiThread;
    if (cinfo->output_width >= cinfo->image_width) ++counts.fullSize;
    return started;
}

namespace {

// ---- Paint counting

class PaintCounter : public QObject {
public:
    explicit PaintCounter(const QWidget& counter) : mCounter(counter) {}
    bool on = false;
    int counterPaints = 0;
    int behindCounter = 0; ///< ancestors painted only within the counter's rectangle
    std::map<QString, int> others;

    void reset() {
        counterPaints = behindCounter = 0;
        others.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (on && event->type() == QEvent::Paint)
            count(qobject_cast<QWidget*>(watched), static_cast<QPaintEvent*>(event)->region());
        return false;
    }

private:
    void count(const QWidget* widget, const QRegion& region) {
        if (!widget) return;
        if (widget == &mCounter) {
            ++counterPaints;
            return;
        }
        if (widget->isAncestorOf(&mCounter)) {
            const QRect label(mCounter.mapTo(widget, QPoint(0, 0)), mCounter.size());
            if ((region - QRegion(label)).isEmpty()) {
                ++behindCounter;
                return;
            }
        }
        const QString name = widget->objectName().isEmpty()
                                 ? QString(widget->metaObject()->className())
                                 : widget->objectName();
        ++others[name];
    }

    const QWidget& mCounter;
};

// ---- Figures

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

/// This process's nice and its scheduling group's ("/autogroup-N nice M"), which decide how
/// much of the machine it gets while other programs run.
std::string schedulingPriority() {
    std::ifstream in("/proc/self/autogroup");
    std::string group;
    std::getline(in, group);
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    return "nice " + std::to_string(errno ? 0 : nice) + (group.empty() ? "" : ", " + group);
}

/// Best times per picture over the single-core passes: the whole tile, and its two halves
/// (the decode a worker can take over, and what stays on the user-interface thread).
struct SingleCore {
    std::vector<double> tileMs, decodeMs, restMs;
    std::vector<QImage> tiles; ///< the reference tile of each picture
};

void keepBest(std::vector<double>& best, std::size_t i, double ms) {
    if (best.size() <= i) best.resize(i + 1, 1e300);
    best[i] = std::min(best[i], ms);
}

bool singleCorePass(slidora::SlideThumbs& thumbs, const QStringList& files, SingleCore& out) {
    for (std::size_t i = 0; i < std::size_t(files.size()); ++i) {
        const QString& path = files[qsizetype(i)];
        auto start = Clock::now();
        slidora::TileResult whole = thumbs.tileForFile(path, {});
        keepBest(out.tileMs, i, msSince(start));
        if (whole.outcome != slidora::TileOutcome::Picture) {
            std::printf("%s: no tile (%s)\n", qPrintable(path), qPrintable(whole.error));
            return false;
        }
        start = Clock::now();
        slidora::imaging::DecodedPicture decoded =
            slidora::Photo::decodeForLoad(path, slidora::SlideThumbs::thumbnailRequest());
        keepBest(out.decodeMs, i, msSince(start));
        start = Clock::now();
        slidora::TileResult rest = thumbs.tileForFile(path, {}, std::move(decoded));
        keepBest(out.restMs, i, msSince(start));
        if (rest.tile != whole.tile) {
            std::printf("%s: a predecoded tile differs from a plain one\n", qPrintable(path));
            return false;
        }
        if (out.tiles.size() <= i) out.tiles.push_back(whole.tile);
    }
    return true;
}

struct OpenRun {
    double seconds = 0;
    double cpuSeconds = 0;
    double uiCpuSeconds = 0; ///< of those, the user-interface thread's
    int decodes = 0, uiDecodes = 0, fullDecodes = 0;
    int counterPaints = 0, behindCounter = 0;
    std::map<QString, int> otherPaints;
    int questions = 0;
    QString problem; ///< empty when the opened show is as expected
};

QString checkShow(slidora::Editor& main, const SingleCore& reference) {
    if (main.document().slideCount() != slideCount)
        return QString("the show has %1 slides").arg(main.document().slideCount());
    for (int i = 0; i < slideCount; ++i)
        if (main.document().tile(i) != reference.tiles[std::size_t(i) % reference.tiles.size()])
            return QString("tile %1 differs from the sequential tile of its picture").arg(i);
    const QLabel& counter = main.showGridControls().counter;
    if (counter.text() != slidora::slideCounterText(slideCount))
        return "the counter reads \"" + counter.text() + "\"";
    return {};
}

OpenRun openShow(const QString& document, const SingleCore& reference) {
    slidora::test::MemorySettingsStore store;
    slidora::Editor main(store);
    OpenRun run;
    slidora::ConfirmDialog::setAnswerer([&run](slidora::ConfirmDialog&) {
        ++run.questions;
        return int(slidora::ConfirmDialog::No);
    });
    main.window().show();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();

    PaintCounter paints(main.showGridControls().counter);
    qApp->installEventFilter(&paints);
    decodeCounts().reset();
    paints.on = true;
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double uiCpu0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = Clock::now();
    const bool opened = main.showCommands().loadShowFile(document);
    run.seconds = msSince(start) / 1000;
    run.uiCpuSeconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - uiCpu0;
    run.cpuSeconds = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    paints.on = false;
    qApp->removeEventFilter(&paints);

    run.decodes = decodeCounts().total;
    run.uiDecodes = decodeCounts().onUiThread;
    run.fullDecodes = decodeCounts().fullSize;
    run.counterPaints = paints.counterPaints;
    run.behindCounter = paints.behindCounter;
    run.otherPaints = paints.others;
    run.problem = opened ? checkShow(main, reference) : QString("loadShowFile refused the show");
    slidora::ConfirmDialog::setAnswerer({});
    return run;
}

bool writeDocument(const QString& document, const QStringList& files) {
    std::vector<slidora::TSlideRecord> records;
    for (int i = 0; i < slideCount; ++i) {
        const QByteArray name = QFile::encodeName(files[i % files.size()]);
        records.push_back(slidora::newSlideRecord(name.toStdString(), {}));
    }
    const slidora::FileWriteResult written = slidora::writeShowDocument(
        QFile::encodeName(document).toStdString(), records);
    if (!written.ok) std::printf("cannot write %s: %s\n", qPrintable(document), written.message.c_str());
    return written.ok;
}

void printRun(int index, const OpenRun& run) {
    std::printf("run %d: %.2f s, CPU %.2f s (%.2f cores busy; UI thread %.2f s); decodes %d "
                "(%d on the UI thread, %d full-size); paints: counter %d, behind it %d, other",
                index, run.seconds, run.cpuSeconds, run.cpuSeconds / run.seconds,
                run.uiCpuSeconds, run.decodes,
                run.uiDecodes, run.fullDecodes, run.counterPaints, run.behindCounter);
    if (run.otherPaints.empty()) std::printf(" 0");
    for (const auto& [name, n] : run.otherPaints) std::printf(" %s×%d", qPrintable(name), n);
    std::printf("%s%s\n", run.questions ? "; a message was shown!" : "",
                run.problem.isEmpty() ? "" : qPrintable("; WRONG: " + run.problem));
}

struct Summary {
    double tileMs, decodeMs, restMs, best, middle;
};

void printSummary(const Summary& s) {
    const double sequential = slideCount * s.tileMs / 1000;
    // Two cores: the decodes share both, the rest of each tile stays on the UI thread.
    const double floor = std::max(slideCount * (s.decodeMs + s.restMs) / 2, slideCount * s.restMs) / 1000;
    std::printf("\n(a) single-core tile time, median over pictures: %.1f ms "
                "(decode %.1f ms + UI-thread rest %.1f ms)\n", s.tileMs, s.decodeMs, s.restMs);
    std::printf("    500 × (a) = %.2f s; ideal on two cores ≈ %.2f s (ratio %.2f)\n", sequential,
                floor, floor / sequential);
    std::printf("(b) loadShowFile to its return, 500 slides: best %.2f s, median %.2f s\n",
                s.best, s.middle);
    std::printf("ratio (b) / (500 × (a)): best %.2f, median %.2f; target ≤ %.2f: %s\n",
                s.best / sequential, s.middle / sequential, Target,
                s.middle / sequential <= Target ? "ok"
                : s.best / sequential <= Target ? "ok on the best run only"
                                                : "MISSED");
}

QStringList pictureFiles(const QString& dir, int count) {
    QStringList files;
    for (int i = 1; i <= count; ++i) {
        const QString path = QDir(dir).filePath(QString("photo%1.jpg").arg(i));
        if (!QFile::exists(path)) {
            std::printf("missing %s (run bench/run-showopen-bench.sh)\n", qPrintable(path));
            return {};
        }
        files << path;
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    uiThread() = std::this_thread::get_id();
    if (argc < 2) {
        std::cerr << "usage: showopenbench DIR [COUNT] [RUNS]\n";
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, slideCount) : 25;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const QStringList files = pictureFiles(dir, count);
    const QString document = QDir(dir).filePath("show500.sdx");
    if (files.isEmpty() || !writeDocument(document, files)) return 1;

    std::printf("show of %d slides naming %d distinct 12-MP JPEGs in turn (each file %d times)\n",
                slideCount, count, slideCount / count);
    std::printf("cores: %d; load average before: %s; scheduling: %s\n",
                QThread::idealThreadCount(), loadAverage().c_str(), schedulingPriority().c_str());

    slidora::Photo photo;
    slidora::SlideThumbs thumbs(photo);
    thumbs.screenBitsPerPixel = 32;
    SingleCore single;
    if (!singleCorePass(thumbs, files, single)) return 1; // also warms the file cache
    single.tileMs.clear(), single.decodeMs.clear(), single.restMs.clear();

    std::vector<double> seconds;
    bool sound = true;
    for (int r = 0; r < runs; ++r) {
        if (!singleCorePass(thumbs, files, single)) return 1;
        const OpenRun run = openShow(document, single);
        printRun(r + 1, run);
        seconds.push_back(run.seconds);
        sound = sound && run.problem.isEmpty() && run.decodes == slideCount && !run.questions;
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    std::printf("decodes: %s (one per slide: %d expected per run)\n",
                sound ? "no picture decoded twice" : "NOT one per slide, or a wrong show", slideCount);
    printSummary({median(single.tileMs), median(single.decodeMs), median(single.restMs),
                  *std::min_element(seconds.begin(), seconds.end()), median(seconds)});
    return sound ? 0 : 1;
}
