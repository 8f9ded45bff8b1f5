// The print dialog and the File menu's print commands, printing to PDF files through the
// main window's printer, with the printer dialog and the messages answered by the test.
#include "editor/printing/printcommands.h"
#include "editor/printing/printshowdialog.h"
#include "platform/table/tiletable.h"
#include "tests/editor/editorfixture.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>

namespace slidora::test {
namespace {

// Returns the number of the sketch, 1 to 6, if exactly one is showing. Otherwise it gives the
// negated count, so 0 means none and -2 means two, and neither can pass for a layout number. It
// asks isHidden because the dialog is not shown in these tests, and isVisible would be false for
// all its children.
int visibleSketch(const PrintShowDialog& dialog) {
    int visible = -1;
    int count = 0;
    for (int i = 0; i < 6; ++i)
        if (!dialog.sketches[std::size_t(i)]->isHidden()) {
            visible = i + 1;
            ++count;
        }
    return count == 1 ? visible : -count;
}

TEST(PrintShowDialog, ShowsTheSketchOfTheChosenLayoutOnly) {
    PrintShowDialog dialog;
    EXPECT_TRUE(dialog.smallSizeButton->isChecked());
    EXPECT_EQ(visibleSketch(dialog), 1);
    QRadioButton* sizes[] = {dialog.smallSizeButton, dialog.mediumSizeButton,
                             dialog.largeSizeButton};
    // Going on, off and on again checks the box in both directions with each of the three sizes.
    for (bool journal : {true, false, true})
        for (int size = 0; size < 3; ++size) {
            sizes[size]->setChecked(true);
            dialog.journalFormatBox->setChecked(journal);
            // The sizes count 1 to 3 and journal format adds 3, so large with journal format is 2
            // + 1 + 3 = 6. The sketch and layout() must agree on that number.
            EXPECT_EQ(visibleSketch(dialog), size + 1 + (journal ? 3 : 0));
            EXPECT_EQ(int(dialog.layout()), size + 1 + (journal ? 3 : 0));
        }
}

TEST(PrintShowDialog, JournalFormatEnablesCommentsWithoutTouchingItsTick) {
    PrintShowDialog dialog;
    EXPECT_FALSE(dialog.commentsBox->isEnabled());
    dialog.journalFormatBox->setChecked(true);
    EXPECT_TRUE(dialog.commentsBox->isEnabled());
    dialog.commentsBox->setChecked(true);
    dialog.journalFormatBox->setChecked(false);
    EXPECT_FALSE(dialog.commentsBox->isEnabled());
    EXPECT_TRUE(dialog.commentsBox->isChecked());
    // The tick stays in the disabled box, but the options must not report comments without journal
    // format. Turning journal format on again brings the old choice back.
    EXPECT_FALSE(dialog.options().comments);
    dialog.journalFormatBox->setChecked(true);
    EXPECT_TRUE(dialog.commentsBox->isEnabled());
    EXPECT_TRUE(dialog.commentsBox->isChecked());
    EXPECT_TRUE(dialog.options().comments);
}

TEST(PrintShowDialog, FooterHoldsAtMost128Characters) {
    PrintShowDialog dialog;
    dialog.footerEdit->setText(QString(200, 'x'));
    // The edit field itself cuts the 200 characters, so the options below receive a text that is
    // already short enough.
    EXPECT_EQ(dialog.footerEdit->text().size(), 128);
    dialog.footerBox->setChecked(true);
    EXPECT_TRUE(dialog.options().footer);
    EXPECT_EQ(dialog.options().footerText.size(), 128);
}

// Runs the print commands without a person at the dialogs. choosePrinter is replaced by a function
// that counts its calls, directs the printer to pdfPath and answers with printerAccepted. It reads
// these members when it is called, so a test can still change them after SetUp.
class PrintCommandsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        makeMainWindow();
        onQuestion = [this](ConfirmDialog&) {
            // Whatever shows the message, the window must already be usable again.
            enabledAtMessage = main->windowWidget()->isEnabled();
            cursorAtMessage = QGuiApplication::overrideCursor() != nullptr;
        };
        dialog = &main->printShowDialog();
        commands = &main->printCommands();
        commands->choosePrinter = [this](QPrinter& printer) {
            ++printerDialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfPath);
            printer.setResolution(300);
            return printerAccepted;
        };
        showWindow();
    }

    QString picture(const QString& name, int width = 40, int height = 30) {
        return makePicture(name, {width, height});
    }
    void addSlide(const QString& path) {
        ASSERT_TRUE(appendOpenedSlide(main->document(), newSlideRecord(path.toStdString(), {})));
        // Adding 4 before dividing rounds up to whole rows of five: 16 slides give 20 / 5 = 4
        // rows, and 5 slides give 9 / 5 = 1.
        main->showGridCells->setRowCount((main->document().slideCount() + 4) / 5);
    }
    /// Runs printShow with the print dialog answered by `accept`.
    void printShow(bool accept = true) {
        // The answer is queued first, because printShow does not return while the dialog is open;
        // the timer fires once the dialog's event loop runs.
        QTimer::singleShot(0, dialog,
                           [this, accept] { accept ? dialog->accept() : dialog->reject(); });
        commands->printShow();
    }
    // Counts the page objects in the PDF's raw bytes. The character after "/Type /Page" is part of
    // each pattern, so the page tree's "/Type /Pages" is not counted. An unreadable file gives -1,
    // which differs from a file with no pages.
    int pdfPages() {
        QFile file(pdfPath);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = file.readAll();
        return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page/") +
                   bytes.count("/Type /Page>") + bytes.count("/Type /Page\r"));
    }
    void focusGridCell(int position) {
        main->showGrid->setFocus(Qt::OtherFocusReason);
        main->showGrid->setActiveCell(position / 5, position % 5);
        ASSERT_EQ(main->focusTarget(), FocusTarget::ShowGrid);
    }

    // dir belongs to the base class and is therefore constructed before this member uses it.
    QString pdfPath = dir.filePath("out.pdf");
    PrintShowDialog* dialog = nullptr;
    PrintCommands* commands = nullptr;
    // These two start with the wrong answers, so the checks on them fail if no message ever
    // appeared.
    bool enabledAtMessage = false;
    bool cursorAtMessage = true;
    bool printerAccepted = true;
    int printerDialogs = 0;
};

TEST_F(PrintCommandsTest, PrintingToAFilePutsEveryPageInOneDocument) {
    for (int i = 0; i < 16; ++i)
        addSlide(picture(QString("p%1.png").arg(i)));
    printShow();
    EXPECT_EQ(printerDialogs, 1);
    // Sixteen slides are too many for one page of the layout the dialog starts with, so the one
    // file must contain two.
    EXPECT_EQ(pdfPages(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(main->windowWidget()->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PrintCommandsTest, CancellingEitherDialogPrintsNothing) {
    addSlide(picture("a.png"));
    printShow(false);
    // A cancelled print dialog ends the command before a printer is asked for. The second run gets
    // that far, and the refusal there must leave no file either.
    EXPECT_EQ(printerDialogs, 0);
    printerAccepted = false;
    printShow(true);
    EXPECT_EQ(printerDialogs, 1);
    EXPECT_FALSE(QFile::exists(pdfPath));
}

TEST_F(PrintCommandsTest, AFailingPrinterIsReportedAndTheWindowComesBack) {
    addSlide(picture("a.png"));
    // The folder does not exist, so the printer cannot create its output file.
    pdfPath = dir.filePath("no/such/folder/out.pdf");
    printShow();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Error: Printing stopped")) << messages[0].toStdString();
    // Taken while the message was up: the window was already enabled and the wait cursor gone, so
    // the user could answer it. The checks after these look at the state once the command is over.
    EXPECT_TRUE(enabledAtMessage);
    EXPECT_FALSE(cursorAtMessage);
    EXPECT_TRUE(main->windowWidget()->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(box->windowTitle(), "Confirm");
}

TEST_F(PrintCommandsTest, ABlankOrEmptyCellIsABlankPicture) {
    addSlide(picture("a.png"));
    addSlide("BLANK");
    // Position 1 is the slide named BLANK. Position 3, tried next, is past both slides but still a
    // cell of the first row; the two cases give the same message.
    focusGridCell(1);
    commands->printImage();
    // After the last slide, in the partly filled row.
    focusGridCell(3);
    commands->printImage();
    EXPECT_EQ(messages,
              QStringList({"Information: Blank picture!", "Information: Blank picture!"}));
    EXPECT_TRUE(box->detailLabel->text().isEmpty());
    EXPECT_EQ(box->windowTitle(), "Confirm");
    EXPECT_FALSE(QFile::exists(pdfPath));
}

TEST_F(PrintCommandsTest, PrintsTheFocusedSlidesImageOnOnePage) {
    addSlide(picture("a.png"));
    addSlide(picture("b.png", 30, 40));
    focusGridCell(1);
    EXPECT_EQ(commands->focusedImagePath(), dir.filePath("b.png"));
    commands->printImage();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The show has two slides, but just the focused one is printed.
    EXPECT_EQ(pdfPages(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PrintCommandsTest, PrintsTheImageListsActiveRowWhenTheListHasTheFocus) {
    main->listing().setPaths({picture("x.png"), picture("y.png")});
    // The paths were set on the listing alone, so the table needs its two rows before row 1 can
    // become active.
    main->imageList->setRowCount(2);
    main->imageList->setActiveCell(1, 0);
    main->imageList->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(main->focusTarget(), FocusTarget::ImageList);
    EXPECT_EQ(commands->focusedImagePath(), dir.filePath("y.png"));
}

TEST_F(PrintCommandsTest, AnImageThatCannotBeLoadedIsSaidAndNothingPrinted) {
    // No picture was made under this name, so loading fails when the command runs.
    addSlide(dir.filePath("gone.png"));
    focusGridCell(0);
    commands->printImage();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Error: Cannot print")) << messages[0].toStdString();
    EXPECT_FALSE(cursorAtMessage);
    EXPECT_FALSE(QFile::exists(pdfPath));
}

} // namespace
} // namespace slidora::test
