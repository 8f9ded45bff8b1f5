// Printing a show to PDF beside decoding its pictures alone.
//
// The show names COUNT photos in turn until it has SLIDES slides. Each run first decodes every
// slide's picture at the size its cell needs, on all cores, the way printing decodes it ahead
// of the page (the floor: nothing drawn, nothing written); then prints the whole show to a PDF
// file. The two are measured side by side, alternately, and the best of RUNS is reported with
// the print's peak memory (VmHWM, reset before each print) and the PDF's size.
//   printbench DIR COUNT SLIDES [LAYOUT 1..6] [DPI] [RUNS]
// DIR holds photo1.jpg … photoCOUNT.jpg (bench/run-print-bench.sh makes them).
#include "editor/printing/picturequeue.h"
#include "editor/printing/sheetprinter.h"
#include "imaging/codecs/imagedecoder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace slidora;

long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void resetPeakResident() {
    // Writing 5 to clear_refs resets the peak resident size (Linux 4.0 and later).
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

double decodeAlone(const std::vector<PrintSlide>& slides, const LayoutGrid& grid,
                   const PageMetrics& page) {
    const int coverWidth = twipsToPixels(grid.cellWidth, picturePixelsPerInch(page.dpiX));
    const int coverHeight = twipsToPixels(grid.cellHeight, picturePixelsPerInch(page.dpiY));
    QElapsedTimer timer;
    timer.start();
    PictureQueue queue(
        int(slides.size()),
        [&](int i) {
            const imaging::DecodedPicture decoded = imaging::decodeImageFile(
                QFile::encodeName(slides[std::size_t(i)].imagePath).toStdString(),
                {coverWidth, coverHeight});
            PreparedPicture p;
            p.ok = decoded.ok();
            p.fullWidth = decoded.fullWidth;
            p.fullHeight = decoded.fullHeight;
            return p;
        },
        PictureQueue::defaultLookAhead());
    int decoded = 0;
    for (std::size_t i = 0; i < slides.size(); ++i)
        decoded += queue.takeNext().ok ? 1 : 0;
    if (decoded != int(slides.size()))
        std::fprintf(stderr, "only %d pictures decoded\n", decoded);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: printbench DIR COUNT SLIDES [LAYOUT] [DPI] [RUNS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const int count = std::max(1, std::atoi(argv[2]));
    const int slideCount = std::clamp(std::atoi(argv[3]), 1, 500);
    const int layout = argc > 4 ? std::clamp(std::atoi(argv[4]), 1, 6) : 1;
    const int dpi = argc > 5 ? std::clamp(std::atoi(argv[5]), 72, 1200) : 600;
    const int runs = argc > 6 ? std::max(1, std::atoi(argv[6])) : 2;

    std::vector<PrintSlide> slides;
    for (int i = 0; i < slideCount; ++i) {
        const QString path = dir + QStringLiteral("/photo%1.jpg").arg(i % count + 1);
        if (i < count && !QFileInfo::exists(path)) {
            std::fprintf(stderr, "missing %s\n", qPrintable(path));
            return 2;
        }
        slides.push_back({path, QStringLiteral("Slide %1").arg(i + 1)});
    }
    SheetOptions options;
    options.layout = PrintLayout(layout);
    options.frameNumbers = options.header = options.footer = true;
    options.footerText = QStringLiteral("printbench");
    const QString pdf = dir + QStringLiteral("/printbench.pdf");

    double bestDecode = 1e9, bestPrint = 1e9;
    long peakKb = 0;
    qint64 pdfBytes = 0;
    int pages = 0;
    for (int run = 0; run < runs; ++run) {
        PageMetrics page;
        {
            PdfPageOutput probe(pdf, QPageSize(QPageSize::Letter), dpi);
            page = probe.metrics();
        }
        const LayoutGrid grid = layoutGrid(options.layout, sheetWorkingArea(page));
        bestDecode = std::min(bestDecode, decodeAlone(slides, grid, page));

        resetPeakResident();
        QElapsedTimer timer;
        timer.start();
        PrintReport report;
        {
            PdfPageOutput output(pdf, QPageSize(QPageSize::Letter), dpi);
            report = printContactSheets(slides, options, output, printLogo());
        }
        bestPrint = std::min(bestPrint, double(timer.nsecsElapsed()) / 1e9);
        peakKb = std::max(peakKb, peakResidentKb());
        if (!report.ok()) {
            std::fprintf(stderr, "print failed: %s\n", qPrintable(report.error));
            return 1;
        }
        pages = report.pages;
        pdfBytes = QFileInfo(pdf).size();
    }
    std::printf("slides %d (%d distinct photos), layout %d, %d dpi (pictures at %d ppi), "
                "%d cores\n",
                slideCount, count, layout, dpi, picturePixelsPerInch(dpi),
                PictureQueue::defaultLookAhead() - 1);
    std::printf("decode alone  %.2f s\n", bestDecode);
    std::printf("print to PDF  %.2f s  (%.2f x decode)  %d pages\n", bestPrint,
                bestPrint / bestDecode, pages);
    std::printf("peak memory during print %.1f MB, PDF %.1f MB\n", peakKb / 1024.0,
                double(pdfBytes) / (1024.0 * 1024.0));
    QFile::remove(pdf);
    return 0;
}
