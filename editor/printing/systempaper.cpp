/*
 * Chooses the paper a print job starts on, from the default printer or else the locale, and hands
 * out a QPrinter already set to it.
 */
#include "editor/printing/systempaper.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace slidora {

QPageSize defaultPageSizeFor(const QPageSize& printerDefault,
                             QLocale::MeasurementSystem measurement) {
    if (printerDefault.isValid()) return printerDefault;
    // ImperialUKSystem gets A4 too; only the US system selects Letter.
    return QPageSize(measurement == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

QPageSize systemDefaultPageSize() {
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // Without a default printer the invalid QPageSize() makes the locale decide.
    return defaultPageSizeFor(printer.isNull() ? QPageSize() : printer.defaultPageSize(),
                              QLocale::system().measurementSystem());
}

std::unique_ptr<QPrinter> newEditorPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(systemDefaultPageSize());
    return printer;
}

} // namespace slidora
