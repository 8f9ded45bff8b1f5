// Image list scrolling benchmark: reads a folder into the editor's image list (offscreen) and
// scrolls it from top to bottom one row at a time, then a page at a time, painting the list
// synchronously after each step. Reports how long the read took (it decodes nothing), and for
// every paint that showed new rows the paint's time and its time per newly shown row; then
// scrolls back to check that no tile is made twice.
//   listscroll FOLDER

#include "editor/browser/imagebrowser.h"
#include "editor/shell/mainwindow.h"
#include "platform/settingsstore.h"
#include "platform/table/tiletable.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

struct PaintFigures {
    int paints = 0;       ///< paints that showed at least one new row
    int rows = 0;         ///< rows made in them
    double worstPaint = 0;
    double worstPerRow = 0;
    double total = 0;
    void add(double ms, int newRows) {
        if (newRows == 0) return;
        ++paints;
        rows += newRows;
        total += ms;
        worstPaint = std::max(worstPaint, ms);
        worstPerRow = std::max(worstPerRow, ms / newRows);
    }
    void print(const char* what) const {
        std::printf("%-22s %4d paints, %4d new rows: worst paint %7.1f ms, worst per new row "
                    "%6.1f ms, mean per new row %6.1f ms\n",
                    what, paints, rows, worstPaint, worstPerRow, rows ? total / rows : 0.0);
    }
};

/// Scrolls to each top row in turn and paints; returns the figures.
PaintFigures scroll(slidora::ImageBrowser& browser, slidora::TileTable& list,
                    const std::vector<int>& tops) {
    PaintFigures figures;
    for (int top : tops) {
        list.setTopRow(top);
        const int before = browser.tilesMade();
        const auto start = Clock::now();
        list.viewport()->repaint();
        figures.add(msSince(start), browser.tilesMade() - before);
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: listscroll FOLDER\n");
        return 2;
    }
    NoSettings store;
    slidora::MainWindow main(store);
    auto* browser = new slidora::ImageBrowser(main, {});
    main.show();
    QApplication::processEvents();
    slidora::TileTable& list = *main.imageList;

    main.imageFolderEdit->setText(QString::fromLocal8Bit(argv[1]));
    browser->SkipFolderDialog = true;
    const auto readStart = Clock::now();
    browser->chooseImageFolder();
    const double readMs = msSince(readStart);
    browser->SkipFolderDialog = false;
    const int rows = int(main.ImagePathList.size());
    std::printf("folder read: %d files in %.1f ms, %d pictures decoded\n", rows, readMs,
                browser->tilesMade());

    PaintFigures first;
    const auto firstStart = Clock::now();
    list.viewport()->repaint();
    first.add(msSince(firstStart), browser->tilesMade());
    first.print("first paint");

    const int lastTop = std::max(0, rows - list.visibleRowCount());
    std::vector<int> byRow, byPage, back;
    for (int top = 1; top <= lastTop / 2; ++top) byRow.push_back(top);
    for (int top = lastTop / 2 + 1; top <= lastTop; top += list.visibleRowCount())
        byPage.push_back(top);
    byPage.push_back(lastTop);
    for (int top = lastTop; top >= 0; --top) back.push_back(top);
    scroll(*browser, list, byRow).print("one row at a time");
    scroll(*browser, list, byPage).print("a page at a time");
    const int beforeBack = browser->tilesMade();
    scroll(*browser, list, back);
    std::printf("scrolling back to the top made %d more tiles; %d tiles for %d rows in all\n",
                browser->tilesMade() - beforeBack, browser->tilesMade(), rows);
    return 0;
}
