#pragma once
// The paper printing starts from, the same for the editor's print dialog and slidora-cli: the
// default printer's default page size, else the paper of the locale's measurement system.
// Qt's own default (A4 for PDF output, whatever the machine) would make the two disagree.

#include <QLocale>
#include <QPageSize>

#include <memory>

class QPrinter;

namespace slidora {

/// Letter where the locale measures in US units, else A4; a valid `printerDefault` wins.
QPageSize defaultPageSizeFor(const QPageSize& printerDefault,
                             QLocale::MeasurementSystem measurement);

/// The system's default page size: the default printer's, else the system locale's.
/// Needs a QGuiApplication (the printer support is a platform plugin).
QPageSize systemDefaultPageSize();

/// The editor's printer: high resolution, on the system's default page size.
std::unique_ptr<QPrinter> newEditorPrinter();

} // namespace slidora
