/*
 * Runs the print commands from the dialogs through to the printed pages and any failure message.
 * Printing the show asks for the sheet options, then the printer, and only then reads the slides;
 * printing one image asks for the printer first and looks up the path afterwards. Both draw
 * through a PrinterPageOutput and get a PrintReport back, whose error goes to reportFailure.
 */
#include "editor/printing/printcommands.h"

#include "editor/document/showdocument.h"
#include "editor/document/showgridmodel.h"
#include "editor/listing/folderlisting.h"
#include "editor/printing/printeroutput.h"
#include "editor/printing/printshowdialog.h"
#include "editor/printing/sheetprinter.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/disabledwindow.h"
#include "editor/shell/windowparts.h"
#include "platform/busycursor.h"
#include "platform/table/tiletable.h"
#include "slideshow/text/recordtext.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

namespace slidora {

PrintCommands::PrintCommands(PrintSources sources, QPrinter& printer, PrintShowDialog& dialog,
                             QObject* parent)
    : QObject(parent), mSources(sources), mPrinter(printer), mDialog(dialog) {
    setObjectName("PrintCommands");
    // The main window is looked up at each call and becomes the chooser's parent.
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog chooser(&printer, &window());
        return chooser.exec() == QDialog::Accepted;
    };
}

QWidget& PrintCommands::window() const {
    return *mSources.grid.window();
}

void PrintCommands::printShow() {
    if (mDialog.exec() != QDialog::Accepted)
        return;
    QPrinter& printer = mPrinter;
    if (!choosePrinter(printer))
        return;

    SheetOptions options = mDialog.options();
    options.showName = mSources.focus.pathBoxes().showPath.text();
    // Taken after both dialogs have closed, so the time spent in them does not make it stale.
    options.printedAt = QDateTime::currentDateTime();
    const auto records = mSources.document.records();
    const std::vector<PrintSlide> slides = printSlidesOf(records);

    PrintReport report;
    {
        // These guards last for this block only: the output is destroyed first, then the window is
        // usable again, then the cursor returns. All of that must happen before a failure box
        // waits for an answer.
        BusyCursor busy;
        DisabledWindow disabled(window());
        PrinterPageOutput output(printer);
        report = printContactSheets(slides, options, output, printLogo());
    }
    // Pictures that cannot be loaded leave their cells empty without a word; a printer that
    // stops is worth saying, so the user knows the pages are incomplete.
    if (!report.ok())
        reportFailure(QStringLiteral("Printing stopped: %1.").arg(report.error),
                      QStringLiteral("%1 page(s) were printed.").arg(report.pages));
}

// Any focus other than the image list falls back to the grid's active cell. A position of -1 or
// one past the last slide gives an empty path.
QString PrintCommands::focusedImagePath() const {
    if (mSources.focus.current() == FocusTarget::ImageList)
        return mSources.listing.path(mSources.list.activeRow());
    const int position = activeGridPosition(mSources.gridSelection);
    if (position < 0 || position >= mSources.document.slideCount())
        return {};
    return recordText(mSources.document.slide(position).ImageFile.view()).trimmed();
}

void PrintCommands::printImage() {
    QPrinter& printer = mPrinter;
    if (!choosePrinter(printer))
        return;
    const QString path = focusedImagePath();
    // An empty cell and the word BLANK in any letter case are handled alike: a beep and a notice,
    // with no page started.
    if (path.isEmpty() || path.compare(QStringLiteral("BLANK"), Qt::CaseInsensitive) == 0) {
        QApplication::beep();
        if (ConfirmDialog* box = confirmBox())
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

// When there is no confirm box, the beep is the only sign of the failure.
void PrintCommands::reportFailure(const QString& text, const QString& detail) {
    QApplication::beep();
    ConfirmDialog* box = confirmBox();
    if (!box)
        return;
    box->messageLabel->setText(text);
    box->detailLabel->setText(detail);
    box->informationMode = true;
    box->setWindowTitle("Error");
    box->ask();
    // The title is put back once the box is answered, so that the box's next question does not
    // appear under "Error".
    box->setWindowTitle("Confirm");
}

} // namespace slidora
