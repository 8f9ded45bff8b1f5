#pragma once
// Printed pages sent to a QPrinter. A real printer gets one job per page, as the editor has
// always printed; a printer that writes a file (PDF) gets every page in one document, since a
// job per page would overwrite the file with each page.

#include "editor/printing/sheetprinter.h"

#include <QPainter>

class QPrinter;

namespace slidora {

class PrinterPageOutput : public PageOutput {
public:
    /// The printer must outlive this object.
    explicit PrinterPageOutput(QPrinter& printer);
    ~PrinterPageOutput() override;

    PageMetrics metrics() const override;
    QPainter* beginPage() override;
    bool endPage() override;
    bool finish() override;

    /// Whether the pages go into one document rather than one job each.
    bool oneDocument() const { return mOneDocument; }

private:
    QPrinter& mPrinter;
    QPainter mPainter;
    bool mOneDocument;
    bool mStarted = false;
};

} // namespace slidora
