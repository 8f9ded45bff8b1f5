#include "editor/printing/printcommands.h"

#include "editor/printing/printeroutput.h"
#include "editor/printing/printshowdialog.h"
#include "editor/printing/sheetprinter.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/disabledwindow.h"
#include "editor/shell/mainwindow.h"
#include "platform/busycursor.h"
#include "platform/table/tiletable.h"
#include "slideshow/text/recordtext.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

namespace slidora {

PrintCommands::PrintCommands(MainWindow& main, PrintShowDialog& dialog)
    : QObject(&main), mMain(main), mDialog(dialog) {
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog chooser(&printer, &mMain);
        return chooser.exec() == QDialog::Accepted;
    };
}

void PrintCommands::printShow() {
    if (mDialog.exec() != QDialog::Accepted)
        return;
    QPrinter& printer = mMain.printer();
    if (!choosePrinter(printer))
        return;

    SheetOptions options = mDialog.options();
    options.showName = mMain.showPathEdit->text();
    options.printedAt = QDateTime::currentDateTime();
    const auto records = mMain.document().records();
    const std::vector<PrintSlide> slides = printSlidesOf(records);

    PrintReport report;
    {
        BusyCursor busy;
        DisabledWindow disabled(mMain);
        PrinterPageOutput output(printer);
        report = printContactSheets(slides, options, output, printLogo());
    }
    // Pictures that cannot be loaded leave their cells empty without a word; a printer that
    // stops is worth saying, so the user knows the pages are incomplete.
    if (!report.ok())
        reportFailure(QStringLiteral("Printing stopped: %1.").arg(report.error),
                      QStringLiteral("%1 page(s) were printed.").arg(report.pages));
}

QString PrintCommands::focusedImagePath() const {
    if (mMain.focusTarget() == FocusTarget::ImageList) {
        const int row = mMain.imageList->activeRow();
        if (row >= 0 && row < mMain.ImagePathList.size())
            return mMain.ImagePathList[row];
        return {};
    }
    const int position = mMain.currentPosition();
    if (position < 0 || position >= mMain.document().slideCount())
        return {};
    return recordText(mMain.document().slide(position).ImageFile.view()).trimmed();
}

void PrintCommands::printImage() {
    QPrinter& printer = mMain.printer();
    if (!choosePrinter(printer))
        return;
    const QString path = focusedImagePath();
    if (path.isEmpty() || path.compare(QStringLiteral("BLANK"), Qt::CaseInsensitive) == 0) {
        QApplication::beep();
        if (ConfirmDialog* box = ConfirmBox())
            box->showMessage("Information", "Blank picture!");
        return;
    }
    PrintReport report;
    {
        BusyCursor busy;
        PrinterPageOutput output(printer);
        report = printSingleImage(path, output, printLogo());
    }
    // Nothing was printed: a picture that cannot be loaded is said, never replaced by another.
    if (!report.ok())
        reportFailure(QStringLiteral("Cannot print %1").arg(path), report.error);
}

void PrintCommands::reportFailure(const QString& text, const QString& detail) {
    QApplication::beep();
    ConfirmDialog* box = ConfirmBox();
    if (!box)
        return;
    box->messageLabel->setText(text);
    box->detailLabel->setText(detail);
    box->InformationMode = true;
    box->setWindowTitle("Error");
    box->ask();
    box->setWindowTitle("Confirm");
}

} // namespace slidora
