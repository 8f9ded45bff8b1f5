/*
 * Feeds pages to the printer through a single painter. In one-document mode the painter stays open
 * from the first beginPage until finish; otherwise each beginPage opens it and the matching
 * endPage closes it.
 */
#include "editor/printing/printeroutput.h"

#include <QPrinter>

namespace slidora {

PrinterPageOutput::PrinterPageOutput(QPrinter& printer)
    : mPrinter(printer), mOneDocument(printer.outputFormat() == QPrinter::PdfFormat ||
                                      !printer.outputFileName().isEmpty()) {}

// Closes a document that was left open because finish was not reached.
PrinterPageOutput::~PrinterPageOutput() {
    if (mPainter.isActive())
        mPainter.end();
}

PageMetrics PrinterPageOutput::metrics() const {
    return pageMetricsOf(mPrinter.pageLayout(), mPrinter.resolution(), mPrinter.resolution());
}

QPainter* PrinterPageOutput::beginPage() {
    // The painter's begin already supplies the first page, so newPage is asked for from the second
    // page on.
    if (mOneDocument && mStarted) {
        if (!mPrinter.newPage())
            return nullptr;
    } else if (!mPainter.begin(&mPrinter)) {
        return nullptr;
    }
    mStarted = true;
    preparePrintPainter(mPainter);
    return &mPainter;
}

bool PrinterPageOutput::endPage() {
    // Closing the painter ends the job: every page is a job of its own.
    if (mOneDocument)
        return true;
    return mPainter.end();
}

bool PrinterPageOutput::finish() {
    if (!mOneDocument || !mPainter.isActive())
        return true;
    return mPainter.end();
}

} // namespace slidora
