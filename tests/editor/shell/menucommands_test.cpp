// Every menu command of the editor as the user reaches it: the editor's windows wired as the
// program wires them, the menu opened (which applies its enabling rules), the item triggered,
// its dialogs answered by the test, and its effect checked.
//
// Items whose triggering is checked elsewhere, next to the code they drive:
//   Edit ▸ Cut, Copy, Paste, Select All  grid/slideclipboard_test.cpp (SlideClipboardTest)
//   Edit ▸ Clear                         grid/showgrid_test.cpp (ShowGridDelete)
//   Edit ▸ Image Properties...           properties/propertiesdialog_test.cpp
//   View ▸ Slidora                       viewer/viewerwindow_test.cpp (ViewerWiring)

#include "editor/printing/printcommands.h"
#include "editor/shell/aboutdialog.h"
#include "editor/shell/preferencesdialog.h"
#include "platform/table/tiletable.h"
#include "tests/editor/editorfixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>

#include <ostream>

namespace slidora::test {
namespace {

class MenuCommandsTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        makeMainWindow();
        showCommands->setDialogs(&showDialogs);
        // Takes the place of the printer dialog. Returning true stands for the user accepting it,
        // with the output going to a file that pdfWritten() can inspect.
        main->printCommands().choosePrinter = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfPath());
            printer.setResolution(150);
            return true;
        };
        showWindow();
    }

    QString pdfPath() const { return path("printed.pdf"); }
    // Checks the signature a PDF file starts with, so an empty file does not count, and a missing
    // one gives false because open() fails.
    bool pdfWritten() const {
        QFile pdf(pdfPath());
        return pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-";
    }

    // Adds the same picture count times. It returns void because ASSERT_TRUE can only be used in
    // such functions; a failure here ends just this helper, and the test body has to notice it.
    void addSlides(int count) {
        const QString picture = makePicture("slides/pic.png");
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(appendOpenedSlide(main->document(), newSlideRecord(picture.toStdString(), {})));
        // Rounds up to whole rows of five: 4 slides need (4 + 4) / 5 = 1 row, 6 slides need 2.
        main->showGridCells->setRowCount((count + 4) / 5);
        // Without this the added slides would count as unsaved changes, and an item such as File
        // New could stop to ask about them.
        main->document().markSaved();
    }
    // The focus matters as much as the cell, because the menu's enabling rules depend on which
    // control has it. Position 7 is row 1, column 2.
    void focusGridCell(int position) {
        main->showGrid->setFocus(Qt::OtherFocusReason);
        main->showGrid->setActiveCell(position / 5, position % 5);
    }

    QString makeDocument(const QString& name, int slides) {
        // The list holds the same picture path once for each slide.
        return EditorTest::makeDocument(name, QStringList(slides, makePicture("slides/pic.png")));
    }
    // Reads the file from disk and not the open document, so it shows what was really saved. A
    // file that cannot be read gives -1, which differs from the 0 of an empty show.
    int slidesInDocument(const QString& name) {
        const ShowDocumentRead read = readShowDocument(QFile::encodeName(path(name)).toStdString());
        return read.ok() ? int(read.records.size()) : -1;
    }

    /// Opens the item's menu as the user does, so its enabling rules run, and triggers it.
    void choose(QAction* item) {
        QMenu* menu = nullptr;
        // Only items placed directly in a menu of the menu bar are found; one inside a submenu
        // would fail the check below.
        for (QAction* title : main->windowWidget()->menuBar()->actions())
            if (title->menu() && title->menu()->actions().contains(item)) menu = title->menu();
        ASSERT_NE(menu, nullptr) << item->text().toStdString() << " is in no menu";
        // The enabling rules run on this signal, so it has to come before the isEnabled() check;
        // the menu itself never pops up.
        emit menu->aboutToShow();
        // Triggering a disabled action does nothing and reports nothing, so without this check the
        // case would fail later with a misleading message.
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString() << " is disabled";
        item->trigger();
        emit menu->aboutToHide();
    }

    /// The next modal window's class and title, closed with `close` (reject when unset).
    void recordModal(std::function<void(QWidget&)> close = {}) {
        // The callback runs after this function has returned, so it holds its own copy of close.
        // Class and title are copied into the fixture because the window may be gone when the
        // effect is checked.
        whenModal([this, close](QWidget& modal) {
            modalClass = modal.metaObject()->className();
            modalTitle = modal.windowTitle();
            if (close) close(modal);
        });
    }

    ScriptedDialogs showDialogs;
    QString modalClass, modalTitle;
};

struct MenuCase {
    const char* name; ///< menu and item
    // A pointer to member, because the table exists before any editor does; the test applies it to
    // the editor its fixture has built.
    QAction* const TestEditor::*item;
    // May be left empty, as File_Exit does; the test body checks before calling it.
    std::function<void(MenuCommandsTest&)> setUp;
    std::function<void(MenuCommandsTest&)> expectEffect;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

// The table's lambdas are not members of the fixture, so the protected helpers they call are made
// public here. A new case that needs another helper needs another line in this list.
class MenuItem : public MenuCommandsTest, public ::testing::WithParamInterface<MenuCase> {
public:
    // The fixture's helpers, for the table's functions.
    using MenuCommandsTest::addSlides;
    using MenuCommandsTest::focusGridCell;
    using MenuCommandsTest::makeDocument;
    using MenuCommandsTest::slidesInDocument;
    using MenuCommandsTest::choose;
    using MenuCommandsTest::recordModal;
    using MenuCommandsTest::pdfWritten;
    using MenuCommandsTest::main;
    using MenuCommandsTest::store;
    using MenuCommandsTest::questions;
    using MenuCommandsTest::showDialogs;
    using MenuCommandsTest::modalClass;
    using MenuCommandsTest::modalTitle;
    using MenuCommandsTest::path;
};

// MenuCase is declared before MenuItem and so can only name the base class. The cast back is valid
// because DoesWhatItSays passes itself, which is a MenuItem.
MenuItem& as(MenuCommandsTest& t) { return static_cast<MenuItem&>(t); }

TEST_P(MenuItem, DoesWhatItSays) {
    if (GetParam().setUp) GetParam().setUp(*this);
    // A failed ASSERT in a setUp function only leaves that function, so the test has to stop here
    // before it triggers the item on a half-prepared editor.
    ASSERT_FALSE(HasFatalFailure());
    choose((*main).*GetParam().item);
    GetParam().expectEffect(*this);
}

INSTANTIATE_TEST_SUITE_P(
    EditorMenus, MenuItem,
    ::testing::Values(
        MenuCase{"File_New", &TestEditor::newShowAction, [](auto& t) { as(t).addSlides(2); },
                 [](auto& t) {
                     EXPECT_EQ(as(t).main->document().slideCount(), 0);
                     // No question is expected because addSlides() marked the document as saved.
                     EXPECT_TRUE(as(t).questions.empty());
                 }},
        MenuCase{"File_Open", &TestEditor::openShowAction,
                 [](auto& t) { as(t).showDialogs.openAnswers = {as(t).makeDocument("a.sdx", 3)}; },
                 [](auto& t) {
                     EXPECT_EQ(as(t).main->document().slideCount(), 3);
                     EXPECT_EQ(as(t).main->document().path(), as(t).path("a.sdx"));
                 }},
        // Save writes the open document again, without asking for a name.
        MenuCase{"File_Save", &TestEditor::saveAction,
                 [](auto& t) {
                     // Opening a file first gives the document its path, which Save needs in order
                     // not to ask. The file starts with 1 slide and one is added, hence the 2
                     // expected on disk.
                     as(t).showDialogs.openAnswers = {as(t).makeDocument("a.sdx", 1)};
                     as(t).choose(as(t).main->openShowAction);
                     as(t).addSlides(1);
                 },
                 [](auto& t) {
                     EXPECT_EQ(as(t).slidesInDocument("a.sdx"), 2);
                     EXPECT_EQ(as(t).showDialogs.saveCalls, 0);
                 }},
        MenuCase{"File_SaveShowAs", &TestEditor::saveShowAsAction,
                 [](auto& t) {
                     as(t).addSlides(2);
                     as(t).showDialogs.saveAnswers = {as(t).path("b.sdx")};
                 },
                 [](auto& t) {
                     EXPECT_EQ(as(t).slidesInDocument("b.sdx"), 2);
                     // Saving under a new name also moves the open document to that name, so a
                     // later Save would go to b.sdx.
                     EXPECT_EQ(as(t).main->document().path(), as(t).path("b.sdx"));
                 }},
        MenuCase{"File_SaveStandalone", &TestEditor::exportAction,
                 [](auto& t) {
                     as(t).addSlides(1);
                     as(t).recordModal();
                 },
                 [](auto& t) { EXPECT_EQ(as(t).modalTitle, "Save Stand-alone Slidora"); }},
        MenuCase{"File_PrintImage", &TestEditor::printImageAction,
                 [](auto& t) {
                     as(t).addSlides(1);
                     // Print Image works on the current slide, so the grid needs the focus and its
                     // active cell must hold one.
                     as(t).focusGridCell(0);
                 },
                 [](auto& t) { EXPECT_TRUE(as(t).pdfWritten()); }},
        MenuCase{"File_PrintShow", &TestEditor::printShowAction,
                 [](auto& t) {
                     as(t).addSlides(2);
                     as(t).recordModal([](QWidget& w) { static_cast<QDialog&>(w).accept(); });
                 },
                 [](auto& t) {
                     EXPECT_EQ(as(t).modalClass, "slidora::PrintShowDialog");
                     EXPECT_TRUE(as(t).pdfWritten());
                 }},
        MenuCase{"File_PrintSetup", &TestEditor::printSetupAction,
                 [](auto& t) { as(t).recordModal(); },
                 [](auto& t) { EXPECT_EQ(as(t).modalClass, "QPageSetupDialog"); }},
        MenuCase{"File_Exit",
                 &TestEditor::exitAction,
                 {},
                 [](auto& t) {
                     EXPECT_FALSE(as(t).main->windowWidget()->isVisible());
                     // Being last in the log means that no setting was written or removed after
                     // the sync.
                     EXPECT_EQ(as(t).store.log.last(), "sync"); // the settings were written
                 }},
        MenuCase{"Edit_Undo", &TestEditor::undoAction,
                 [](auto& t) {
                     as(t).addSlides(3);
                     as(t).focusGridCell(1);
                     // Deletes through the menu, so that there is a real step to undo: 3 slides
                     // become 2, and undo brings back 3.
                     as(t).choose(as(t).main->deleteAction);
                     ASSERT_EQ(as(t).main->document().slideCount(), 2);
                 },
                 [](auto& t) { EXPECT_EQ(as(t).main->document().slideCount(), 3); }},
        MenuCase{"Edit_Redo", &TestEditor::redoAction,
                 [](auto& t) {
                     as(t).addSlides(3);
                     as(t).focusGridCell(1);
                     as(t).choose(as(t).main->deleteAction);
                     // Redo needs a step that was undone, so the count goes 3, 2, 3 before the
                     // item under test takes it to 2 again.
                     as(t).choose(as(t).main->undoAction);
                     ASSERT_EQ(as(t).main->document().slideCount(), 3);
                 },
                 [](auto& t) { EXPECT_EQ(as(t).main->document().slideCount(), 2); }},
        MenuCase{"Edit_ClearAll", &TestEditor::clearAllAction,
                 [](auto& t) {
                     as(t).addSlides(4);
                     as(t).focusGridCell(2); // the item belongs to the grid
                 },
                 [](auto& t) { EXPECT_EQ(as(t).main->document().slideCount(), 0); }},
        MenuCase{"Edit_Preferences", &TestEditor::preferencesAction,
                 [](auto& t) {
                     // Starts from true, so that the false checked at the end can only come from
                     // the dialog and not from a default.
                     as(t).main->settings().update([&](Settings& s) { s.loopSlideShow = true; });
                     as(t).recordModal([](QWidget& w) {
                         auto& preferences = static_cast<PreferencesDialog&>(w);
                         preferences.loopShowCheck->setChecked(false);
                         // The changed box has to be confirmed with OK for the new value to reach
                         // the settings.
                         preferences.okButton->click();
                     });
                 },
                 [](auto& t) {
                     EXPECT_EQ(as(t).modalClass, "slidora::PreferencesDialog");
                     EXPECT_FALSE(as(t).main->settings().value().loopSlideShow);
                 }},
        MenuCase{"View_Image", &TestEditor::viewImageAction,
                 [](auto& t) {
                     as(t).addSlides(1);
                     as(t).focusGridCell(0);
                     as(t).recordModal();
                 },
                 [](auto& t) {
                     EXPECT_EQ(as(t).modalClass, "slidora::PreviewWindow");
                     // The preview's title is the file name in capitals, from slides/pic.png.
                     EXPECT_EQ(as(t).modalTitle, "PIC.PNG");
                 }},
        MenuCase{"Help_About", &TestEditor::aboutAction, [](auto& t) { as(t).recordModal(); },
                 [](auto& t) { EXPECT_EQ(as(t).modalClass, "slidora::AboutDialog"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Help ▸ Help Topics hands the contents page to the desktop's launcher: a stand-in launcher
// early on the PATH writes down what it was given. The help pages are looked for beside the
// program, so a contents page is put there for the test when the build placed none.
TEST_F(MenuCommandsTest, HelpTopicsHandsTheContentsPageToTheLauncher) {
    const QString helpDir = QCoreApplication::applicationDirPath() + "/help";
    // Remembered so that the clean-up removes the help folder only when this test supplied the
    // page.
    const bool madeHelp = !QFileInfo::exists(helpDir + "/index.html");
    if (madeHelp) {
        ASSERT_TRUE(QDir().mkpath(helpDir));
        QFile page(helpDir + "/index.html");
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><body>Contents</body></html>");
    }
    const QString received = path("launcher-received.txt");
    const QString launcher = makeFile(
        "bin/xdg-open", "#!/bin/sh\necho \"$1\" > '" + QFile::encodeName(received) + "'\n");
    // A file without the execute permission would be passed over in the search along PATH, and the
    // desktop's own launcher could run instead.
    QFile::setPermissions(launcher, QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    // Put in front, so that this xdg-open is found before an installed one, while the rest of PATH
    // stays usable.
    qputenv("PATH", QFile::encodeName(path("bin")) + ":" + savedPath);

    choose(main->helpTopicsAction);
    // The launcher runs as a separate process, so its output is polled for up to 5 seconds.
    // Waiting for a size above zero matters because the shell creates the file before echo fills
    // it.
    const bool launched = QTest::qWaitFor([&] { return QFileInfo(received).size() > 0; }, 5000);
    // PATH and the help folder are put back before the assertions, since a failing ASSERT leaves
    // the test at once and later tests would inherit the changes.
    qputenv("PATH", savedPath);
    if (madeHelp) QDir(helpDir).removeRecursively();

    ASSERT_TRUE(launched);
    QFile answer(received);
    ASSERT_TRUE(answer.open(QIODevice::ReadOnly));
    // Trimming drops the newline echo adds. Only the end is compared, so a plain path and a file
    // URL both pass.
    EXPECT_TRUE(answer.readAll().trimmed().endsWith("/help/index.html"));
}

} // namespace
} // namespace slidora::test
