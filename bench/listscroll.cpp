// Image list scrolling benchmark: reads a folder into the editor's image list (offscreen) and
// measures, with tiles made on worker threads:
//  - Page Down: how long the user-interface thread is busy at a time (the paint that shows
//    the placeholders, then each turn of the event loop that takes in arriving tiles), and
//    how long until the page shows all its tiles;
//  - a page filled by the worker threads against the same tiles made one by one in the
//    paint (no thumbnail cache, no kept tiles);
//  - the first screen of a cold start against a second start that reads the desktop's shared
//    thumbnail cache (kept in a fresh folder of the benchmark's own);
//  - the peak resident memory after scrolling the whole list.
// Each comparison alternates its two sides, ROUNDS times, and reports min and median.
//   listscroll FOLDER [ROUNDS]

#include "editor/browser/imagebrowser.h"
#include "editor/editor.h"
#include "editor/tiles/listtiles.h"
#include "platform/settingsstore.h"
#include "platform/table/tiletable.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using slidora::ImageBrowser;
using slidora::TileTable;

class NoSettings : public slidora::SettingsStore {
public:
    std::optional<QString> readString(const QString&) const override { return std::nullopt; }
    void writeString(const QString&, const QString&) override {}
    void remove(const QString&) override {}
    slidora::SettingsSyncResult sync() override { return {}; }
};

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double median() const {
        if (values.empty()) return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    double max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
    void print(const char* what) const {
        std::printf("  %-44s min %8.1f ms  median %8.1f ms  max %8.1f ms  (n=%zu)\n", what, min(),
                    median(), max(), values.size());
    }
};

struct PageFill {
    double paint = 0;    ///< the paint after the scroll (placeholders or, made in it, tiles)
    double worstTurn = 0; ///< the longest turn of the event loop after it
    double filled = 0;   ///< until every row in view shows its tile
};

bool pageShown(ImageBrowser& browser, const TileTable& list, int top, int rows) {
    const int last = std::min(rows, top + list.visibleRowCount());
    for (int row = top; row < last; ++row)
        if (!browser.isTileMade(row)) return false;
    return true;
}

// Scrolls to `top`, paints, and runs the event loop until the page shows all its tiles.
PageFill fillPage(ImageBrowser& browser, TileTable& list, int top, int rows) {
    PageFill fill;
    const auto start = Clock::now();
    list.setTopRow(top);
    list.viewport()->repaint();
    fill.paint = msSince(start);
    const auto deadline = start + std::chrono::seconds(60);
    while (!pageShown(browser, list, top, rows) && Clock::now() < deadline) {
        const auto turn = Clock::now();
        QApplication::processEvents(QEventLoop::AllEvents);
        fill.worstTurn = std::max(fill.worstTurn, msSince(turn));
        QThread::usleep(100);
    }
    fill.filled = msSince(start);
    return fill;
}

void forgetTiles(ImageBrowser& browser, const QString& thumbnails) {
    browser.listTiles().setThumbnailFolder(thumbnails); // also forgets every kept tile
    browser.listTiles().forget();
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: listscroll FOLDER [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir scratch;
    NoSettings store;
    slidora::Editor editor(store);
    ImageBrowser* browser = &editor.browser();
    editor.window().show();
    QApplication::processEvents();
    TileTable& list = editor.imageListControls().list;
    int freshFolders = 0;
    const auto freshThumbnails = [&] {
        return scratch.filePath(QString("cache%1/thumbnails").arg(++freshFolders));
    };
    browser->listTiles().setThumbnailFolder(freshThumbnails());

    editor.pathBoxes().imageFolder.setText(QString::fromLocal8Bit(argv[1]));
    const auto readStart = Clock::now();
    browser->listFolderAtStart();
    while (editor.listing().isReading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double readMs = msSince(readStart);
    const int rows = editor.listing().count();
    const int perPage = list.visibleRowCount();
    std::printf("folder read: %d files in %.1f ms, %d tiles made; %d rows in view, %d worker "
                "threads\n", rows, readMs, browser->tilesMade(), perPage, QThread::idealThreadCount());

    // Page Down through the whole list, thumbnail cache on (cold: a fresh folder).
    Figures paint, turn, filled;
    for (int top = 0; top < rows; top += perPage) {
        const PageFill fill = fillPage(*browser, list, top, rows);
        paint.add(fill.paint);
        turn.add(fill.worstTurn);
        filled.add(fill.filled);
    }
    std::printf("Page Down through the list (tiles on workers, cold thumbnail cache):\n");
    paint.print("paint after the key (placeholders)");
    turn.print("longest event-loop turn while tiles arrive");
    filled.print("until the page shows all its tiles");
    std::printf("  peak resident memory after the whole list: %.1f MB\n", peakRssKb() / 1024.0);

    // The same pages from the workers and made one by one in the paint, alternating.
    Figures onWorkers, oneByOne;
    const int pages = std::max(1, std::min(rounds * 2, rows / std::max(1, perPage)));
    for (int i = 0; i < pages; ++i) {
        const int top = std::min(rows - 1, i * perPage);
        for (int side = 0; side < 2; ++side) {
            const bool workers = (side == 0) == (i % 2 == 0);
            forgetTiles(*browser, {});
            list.setTopRow(std::min(rows - 1, top + perPage)); // come to the page by a scroll
            browser->listTiles().setSynchronous(!workers);
            const PageFill fill = fillPage(*browser, list, top, rows);
            (workers ? onWorkers : oneByOne).add(fill.filled);
        }
    }
    browser->listTiles().setSynchronous(false);
    std::printf("Filling a page, no thumbnail cache, alternating:\n");
    onWorkers.print("tiles made on the worker threads");
    oneByOne.print("the same tiles made one by one");
    std::printf("  ratio of medians: %.2f (min %.2f)\n", onWorkers.median() / oneByOne.median(),
                onWorkers.min() / oneByOne.min());

    // A first screen from a cold start, and from a second start that finds the thumbnails.
    Figures cold, warm;
    for (int i = 0; i < rounds; ++i) {
        const QString folder = freshThumbnails();
        forgetTiles(*browser, folder);
        list.setTopRow(perPage);
        cold.add(fillPage(*browser, list, 0, rows).filled);
        forgetTiles(*browser, folder);
        list.setTopRow(perPage);
        warm.add(fillPage(*browser, list, 0, rows).filled);
    }
    std::printf("First screen, alternating:\n");
    cold.print("cold (decoding, writing thumbnails)");
    warm.print("second start (shared thumbnail cache)");
    std::printf("  ratio of medians: %.2f (min %.2f)\n", warm.median() / cold.median(),
                warm.min() / cold.min());
    std::printf("peak resident memory: %.1f MB\n", peakRssKb() / 1024.0);
    return 0;
}
