// Memory of the show's undo history: 200 steps (the stack's limit) of one kind of edit on a
// 500-slide show with its own 80 x 70 tiles, measured as the bytes the steps keep beside the
// show (ShowDocument::heldBytes: records, bookkeeping and tiles the show no longer holds) and
// as the growth of the resident set. Run by hand, offscreen:
//   QT_QPA_PLATFORM=offscreen build/release/bench/undomemory
#include "editor/document/showdocument.h"

#include <QGuiApplication>
#include <QFile>
#include <QUndoStack>

#include <cstdio>
#include <functional>
#include <vector>
#include <string>
#include <unistd.h>

namespace slidora {
namespace {

constexpr int Slides = MaxSlides;
constexpr int Steps = ShowDocument::UndoLimit;

/// Resident set size in bytes, from /proc (0 where it cannot be read).
long residentBytes() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

void fillShow(ShowDocument& document) {
    std::vector<TSlideRecord> records;
    std::vector<QImage> tiles;
    for (int i = 0; i < Slides; ++i) {
        TSlideRecord r = newSlideRecord("/pictures/photo" + std::to_string(i) + ".jpg", {});
        r.CaptionText.assign("caption of slide " + std::to_string(i));
        records.push_back(r);
        QImage tile(80, 70, QImage::Format_RGB32);
        tile.fill(QColor::fromHsv(i % 360, 200, 200));
        tiles.push_back(tile);
    }
    document.reset(records, tiles);
}

struct StepKind {
    const char* name;
    std::function<void(ShowDocument&, int step)> run;
};

void measure(const StepKind& kind) {
    ShowDocument document;
    fillShow(document);
    const long before = residentBytes();
    for (int i = 0; i < Steps; ++i) {
        ShowDocument::Step step(document, kind.name);
        kind.run(document, i);
    }
    const long after = residentBytes();
    std::printf("%-22s %5d steps %5d slides  held %9zu bytes (%7.1f KiB/step)  RSS +%6.1f MiB\n",
                kind.name, document.undoStack().count(), document.slideCount(),
                document.heldBytes(), double(document.heldBytes()) / Steps / 1024.0,
                double(after - before) / 1048576.0);
}

} // namespace
} // namespace slidora

int main(int argc, char** argv) {
    using namespace slidora;
    QGuiApplication app(argc, argv);
    const StepKind kinds[] = {
        {"move", [](ShowDocument& e, int i) { e.move(i % Slides, (i * 7 + 3) % Slides); }},
        {"delete", [](ShowDocument& e, int i) { e.remove((i * 13) % e.slideCount()); }},
        {"image properties",
         [](ShowDocument& e, int i) {
             // A new caption and a tile drawn again (the audio mark), as OK in the dialog does.
             const int p = (i * 11) % Slides;
             TSlideRecord r = e.slide(p);
             r.CaptionText.assign("edited caption " + std::to_string(i));
             QImage tile = e.tile(p).copy();
             tile.setPixel(2, 40, 0);
             e.replace(p, r, tile);
         }},
        {"apply to every slide",
         [](ShowDocument& e, int i) {
             e.applyDefaults({std::uint8_t(1 + i % 200), i % 2 == 0, i % 3 == 0});
         }},
        {"cut and paste",
         [](ShowDocument& e, int i) {
             const int from = (i * 17) % Slides;
             const TSlideRecord r = e.slide(from);
             const QImage tile = e.tile(from);
             e.remove(from);
             e.insert((i * 29) % (Slides - 1), r, tile);
         }},
    };
    const std::string only = argc > 1 ? argv[1] : "";
    std::printf("tile %d bytes, record %zu bytes; show of %d slides\n", 80 * 70 * 4,
                sizeof(TSlideRecord), Slides);
    for (const StepKind& kind : kinds)
        if (only.empty() || only == kind.name) measure(kind);
    return 0;
}
