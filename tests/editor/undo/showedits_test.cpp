// Undo and redo of every edit of the show, driven through the main window's widgets and keys:
// each edit undone and redone gives the show back byte for byte with the same (shared) tiles,
// the grid's place and the counter; the saved state decides the modified flag; the stack keeps
// at most its limit of steps.
#include "editor/browser/slidepropertiesdialog.h"
#include "editor/document/showdocument.h"
#include "editor/shell/menuenabling.h"
#include "editor/shell/preferencesdialog.h"
#include "editor/show/addbyname.h"
#include "editor/show/showfilecommands.h"
#include "gridfixture.h"
#include "model/showdocument.h"
#include "platform/table/numericfield.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUndoStack>

#include <cstring>
#include <vector>
#include <functional>
#include <ostream>

namespace slidora::test {
namespace {

/// Everything an undo or redo must give back.
struct ShowState {
    QByteArray records;
    std::vector<qint64> tiles; ///< cache keys: equal only for the very same (shared) pixels
    int activeRow, activeColumn, topRow, rowCount;
    QString counter;
    bool operator==(const ShowState&) const = default;
};

void PrintTo(const ShowState& s, std::ostream* os) {
    *os << s.tiles.size() << " slides, active " << s.activeRow << "/" << s.activeColumn
        << ", top " << s.topRow << ", rows " << s.rowCount << ", " << s.counter.trimmed().toStdString();
}

/// Fills the bytes no field shows (gaps and string tails) with a pattern of the slide's own.
void roughenUnusedBytes(TSlideRecord& r, std::uint8_t seed) {
    std::memset(r.Reserved, seed, sizeof r.Reserved);
    std::memset(r.Gap1, seed ^ 0x5A, sizeof r.Gap1);
    const auto tail = [seed](auto& field) {
        std::memset(field.bytes + field.length, seed ^ 0xC3, sizeof field.bytes - field.length);
    };
    tail(r.ImageFile);
    tail(r.AudioFile);
    tail(r.TextFontName);
    tail(r.CaptionText);
}

class UndoTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        properties = &main->propertiesDialog();
    }

    /// `count` named slides whose unused bytes all differ, as an opened show.
    void fillRoughShow(int count) {
        fillShow(count);
        std::vector<TSlideRecord> records(show().records().begin(), show().records().end());
        std::vector<QImage> tiles;
        for (int p = 0; p < count; ++p) {
            roughenUnusedBytes(records[std::size_t(p)], std::uint8_t(p + 1));
            tiles.push_back(show().thumb(p));
        }
        main->document().reset(records, tiles);
        grid().setActiveCell(0, 0);
        grid().setFocus(); // the keys undo the show's steps, not a path box's typing
    }

    ShowState state() {
        ShowState s{QByteArray(reinterpret_cast<const char*>(show().records().data()),
                               qsizetype(show().records().size_bytes())),
                    {}, grid().activeRow(), grid().activeColumn(), grid().topRow(),
                    grid().rowCount(), counter()};
        for (int p = 0; p < show().slideCount; ++p) s.tiles.push_back(show().thumb(p).cacheKey());
        return s;
    }

    ShowDocument& edits() { return main->document(); }
    void undoKey() { key(&grid(), Qt::Key_Z, Qt::ControlModifier); }
    void redoKey() { key(&grid(), Qt::Key_Y, Qt::ControlModifier); }
    void redoShiftKey() { key(&grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    QString writePicture(const QString& name, QColor colour = QColor(200, 40, 40)) {
        return makePicture(name, {64, 48}, "PNG", colour);
    }

    /// Opens the properties dialog on `position` and confirms it after `change`.
    void confirmProperties(int position, std::function<void()> change) {
        QTimer::singleShot(0, properties, [this, change] {
            change();
            properties->okButton->click();
        });
        clickCell(position);
        properties->openForSlide(position);
        // Shortcuts reach only the active window; offscreen, the closed dialog stays the
        // active one, where a window manager would hand activation back.
        QApplication::setActiveWindow(main->windowWidget());
        grid().setFocus();
    }

    SlidePropertiesDialog* properties = nullptr;
};

// One edit of each kind: undo, redo and undo again give exactly the states before and after.
// The state before is taken once the cell the edit acts on is chosen: undo comes back to it.

struct EditCase {
    const char* name;
    std::function<void(UndoTest&)> choose; ///< clicks and copies that are no edit
    std::function<void(UndoTest&)> edit;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EachEdit : public UndoTest, public ::testing::WithParamInterface<EditCase> {
public:
    // The fixture's helpers, for the table's functions.
    using UndoTest::cellCentre;
    using UndoTest::clickCell;
    using UndoTest::confirmProperties;
    using UndoTest::drag;
    using UndoTest::editor;
    using UndoTest::grid;
    using UndoTest::key;
    using UndoTest::list;
    using UndoTest::main;
    using UndoTest::writePicture;
};

EachEdit& as(UndoTest& t) { return static_cast<EachEdit&>(t); }
std::function<void(UndoTest&)> clickOn(int position) {
    return [position](UndoTest& t) { as(t).clickCell(position); };
}
void nothing(UndoTest&) {}

TEST_P(EachEdit, UndoAndRedoGiveBackTheShowTheGridAndTheCounter) {
    fillRoughShow(12);
    listImages(4);
    GetParam().choose(*this);
    const ShowState before = state();
    GetParam().edit(*this);
    const ShowState after = state();
    ASSERT_NE(before, after) << "the edit changed nothing";
    ASSERT_TRUE(main->document().isModified());
    EXPECT_EQ(edits().undoStack().count(), 1) << "one edit, one step";

    undoKey();
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(main->document().isModified()) << "back at the opened state";
    redoKey();
    EXPECT_EQ(state(), after);
    EXPECT_TRUE(main->document().isModified());
    undoKey();
    EXPECT_EQ(state(), before);
    redoShiftKey();
    EXPECT_EQ(state(), after);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EachEdit,
    ::testing::Values(
        EditCase{"addSelected",
                 [](UndoTest& t) {
                     as(t).list().setRowSelected(0, true);
                     as(t).list().setRowSelected(2, true);
                     as(t).clickCell(4);
                 },
                 [](UndoTest& t) { as(t).main->addSelectedButton->click(); }},
        EditCase{"addAll", clickOn(7), [](UndoTest& t) { as(t).main->addAllButton->click(); }},
        EditCase{"insertBlank", clickOn(3), [](UndoTest& t) { as(t).editor->insertBlankSlide(); }},
        EditCase{"deleteKey", clickOn(11),
                 [](UndoTest& t) { as(t).key(&as(t).grid(), Qt::Key_Delete); }},
        EditCase{"dragToMove", clickOn(2), [](UndoTest& t) { as(t).drag(2, as(t).cellCentre(9)); }},
        EditCase{"cut", clickOn(6),
                 [](UndoTest& t) { as(t).key(&as(t).grid(), Qt::Key_X, Qt::ControlModifier); }},
        EditCase{"pasteBeyondTheEnd",
                 [](UndoTest& t) {
                     as(t).clickCell(5);
                     as(t).key(&as(t).grid(), Qt::Key_C, Qt::ControlModifier);
                     as(t).clickCell(14);
                 },
                 [](UndoTest& t) { as(t).key(&as(t).grid(), Qt::Key_V, Qt::ControlModifier); }},
        EditCase{"filesDroppedOnTheGrid", nothing,
                 [](UndoTest& t) {
                     as(t).main->filesDropped(
                         {as(t).writePicture("a.png"), as(t).writePicture("b.png", Qt::blue)});
                 }},
        EditCase{"handOff", nothing,
                 [](UndoTest& t) {
                     as(t).main->handOffReceived(QFile::encodeName(as(t).writePicture("c.png")));
                 }},
        EditCase{"imageProperties", clickOn(3),
                 [](UndoTest& t) {
                     as(t).confirmProperties(3, [&t] {
                         auto* dialog = &as(t).main->propertiesDialog();
                         dialog->delayField->setValue(42);
                         dialog->captionEdit->setPlainText("a new caption");
                     });
                 }},
        EditCase{"preferencesApplyToEverySlide", nothing,
                 [](UndoTest& t) {
                     PreferencesDialog& preferences = as(t).main->preferencesDialog();
                     preferences.loadControls(as(t).main->settings().value(), false);
                     preferences.delayField->setValue(17);
                     preferences.showTextCheck->setChecked(true);
                     preferences.apply();
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoTest, TheMenuNamesTheStepAndAPathBoxKeepsTheKeysForItsText) {
    fillRoughShow(6);
    clickCell(2);
    key(&grid(), Qt::Key_Delete);
    EXPECT_EQ(main->undoAction->text(), "&Undo Delete");
    EXPECT_EQ(main->redoAction->text(), "Re&do");
    undoKey();
    EXPECT_EQ(main->undoAction->text(), "&Undo");
    EXPECT_EQ(main->redoAction->text(), "Re&do Delete");

    // In the show-path box Ctrl+Z and Ctrl+Y edit the text; the show keeps its step to redo.
    main->showPathEdit->setFocus();
    QTest::keyClicks(main->showPathEdit, "abc");
    QTest::keyClick(main->showPathEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(main->showPathEdit->text(), "");
    QTest::keyClick(main->showPathEdit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(main->showPathEdit->text(), "abc");
    EXPECT_EQ(show().slideCount, 6);
    EXPECT_TRUE(edits().canRedo());
}

TEST(UndoMenuEnabling, UndoAndRedoFollowTheStackButNotInAPathBox) {
    for (FocusTarget focus : {FocusTarget::Other, FocusTarget::ShowPathBox,
                              FocusTarget::ImageFolderBox, FocusTarget::ImageList,
                              FocusTarget::ShowGrid}) {
        const bool inBox = focus == FocusTarget::ShowPathBox || focus == FocusTarget::ImageFolderBox;
        MenuState s;
        s.focus = focus;
        s.canUndo = true;
        MenuEnabling e = computeMenuEnabling(s);
        EXPECT_EQ(e.undo, !inBox);
        EXPECT_FALSE(e.redo);
        s.canUndo = false;
        s.canRedo = true;
        e = computeMenuEnabling(s);
        EXPECT_FALSE(e.undo);
        EXPECT_EQ(e.redo, !inBox);
    }
}

// A document opened, edited and undone to its start is saved as the very same bytes.

/// File dialogs that are always cancelled: a save that would ask for a name fails at once.
class CancelledFileDialogs : public ShowFileDialogs {
public:
    QString chooseOpenFile(QWidget*, const QString&) override { return {}; }
    QString chooseSaveFile(QWidget*, const QString&, const QString&) override { return {}; }
};

class UndoDocumentTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        showCommands->setDialogs(&fileDialogs);
    }
    CancelledFileDialogs fileDialogs;

    /// A document of `count` slides with rough unused bytes, opened in the editor.
    QString openRoughDocument(int count) {
        std::vector<TSlideRecord> records;
        for (int i = 0; i < count; ++i) {
            // Pictures that exist, so opening repairs no path and the records stay as stored.
            const QString picture =
                writePicture(QString("s%1.png").arg(i), QColor::fromHsv(i * 30, 200, 200));
            TSlideRecord r = newSlideRecord(QFile::encodeName(picture).toStdString(), {});
            r.CaptionText.assign("caption " + std::to_string(i));
            roughenUnusedBytes(r, std::uint8_t(0x10 + i));
            records.push_back(r);
        }
        const QString document = path("show.sdx");
        EXPECT_TRUE(writeShowDocument(QFile::encodeName(document).toStdString(), records).ok);
        EXPECT_TRUE(showCommands->loadShowFile(document));
        return document;
    }
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(UndoDocumentTest, TwentyMixedEditsUndoneToTheStartSaveTheOpenedDocument) {
    const QString document = openRoughDocument(9);
    const QByteArray opened = bytesOf(document);
    clickCell(1); // where the first edit begins, and so where undoing them all ends
    const ShowState start = state();
    listImages(3);
    PreferencesDialog& preferences = main->preferencesDialog();
    const std::function<void()> mixed[] = {
        [&] { drag(1, cellCentre(7)); },
        [&] {
            clickCell(3);
            key(&grid(), Qt::Key_Delete);
        },
        [&] {
            clickCell(0);
            key(&grid(), Qt::Key_C, Qt::ControlModifier);
        },
        [&] {
            clickCell(5);
            key(&grid(), Qt::Key_V, Qt::ControlModifier);
        },
        [&] {
            clickCell(2);
            key(&grid(), Qt::Key_X, Qt::ControlModifier);
        },
        [&] {
            clickCell(8);
            main->addAllButton->click();
        },
        [&] {
            clickCell(4);
            editor->insertBlankSlide();
        },
        [&] {
            preferences.loadControls(main->settings().value(), false);
            preferences.delayField->setValue(31);
            preferences.holdForAudioCheck->setChecked(false);
            preferences.apply();
        },
        [&] { confirmProperties(6, [this] { properties->captionEdit->setPlainText("edited"); }); },
        [&] { drag(10, cellCentre(0)); },
        [&] {
            clickCell(1);
            list().setActiveCell(2, 0);
            main->addSelectedButton->click();
        },
        [&] { main->filesDropped({writePicture("d.png")}); },
        [&] {
            clickCell(9);
            key(&grid(), Qt::Key_Delete);
        },
        [&] {
            clickCell(0);
            key(&grid(), Qt::Key_V, Qt::ControlModifier);
        },
        [&] { drag(0, cellCentre(4)); },
        [&] { confirmProperties(2, [this] { properties->delayField->setValue(99); }); },
        [&] {
            clickCell(7);
            key(&grid(), Qt::Key_X, Qt::ControlModifier);
        },
        [&] { main->handOffReceived(QFile::encodeName(writePicture("e.png"))); },
        [&] {
            clickCell(3);
            editor->insertBlankSlide();
        },
        [&] { drag(5, cellCentre(6)); },
        [&] {
            clickCell(11);
            key(&grid(), Qt::Key_Delete);
        },
    };
    for (const auto& edit : mixed) edit();
    ASSERT_EQ(edits().undoStack().count(), 20) << "every edit but the copy is one step";
    const ShowState edited = state();

    for (int i = 0; i < 20; ++i) undoKey();
    EXPECT_EQ(state(), start);
    EXPECT_FALSE(main->document().isModified());
    EXPECT_FALSE(edits().canUndo());
    showCommands->save();
    EXPECT_EQ(bytesOf(document), opened);

    for (int i = 0; i < 20; ++i) redoKey();
    EXPECT_EQ(state(), edited);
}

TEST_F(UndoDocumentTest, TheSavedStateAloneIsUnmodifiedAndTheCloseQuestionFollowsIt) {
    openRoughDocument(6);
    clickCell(1);
    key(&grid(), Qt::Key_Delete);
    EXPECT_TRUE(main->document().isModified());
    EXPECT_TRUE(main->windowWidget()->isWindowModified());
    undoKey();
    EXPECT_FALSE(main->document().isModified());
    EXPECT_FALSE(main->windowWidget()->isWindowModified());
    EXPECT_TRUE(main->confirmClose());
    ASSERT_TRUE(messages.isEmpty()) << "nothing differs, nothing to ask";

    // Saved after two steps: that state is the unmodified one, on either side.
    drag(0, cellCentre(5));
    clickCell(2);
    key(&grid(), Qt::Key_Delete);
    showCommands->save();
    EXPECT_FALSE(main->document().isModified());
    undoKey();
    EXPECT_TRUE(main->document().isModified());
    redoKey();
    EXPECT_FALSE(main->document().isModified());
    // Undone and edited otherwise, the saved state can no longer come back.
    undoKey();
    clickCell(0);
    key(&grid(), Qt::Key_Delete);
    EXPECT_FALSE(edits().canRedo());
    undoKey();
    EXPECT_TRUE(main->document().isModified());
}

TEST_F(UndoDocumentTest, NewAndOpenStartAFreshHistory) {
    const QString document = openRoughDocument(4);
    EXPECT_FALSE(edits().canUndo()) << "opening is not a step";
    clickCell(0);
    key(&grid(), Qt::Key_Delete);
    ASSERT_TRUE(edits().canUndo());
    showCommands->newShow(); // the save question is answered No
    EXPECT_FALSE(edits().canUndo());
    EXPECT_FALSE(main->document().isModified());

    showCommands->loadShowFile(document);
    clickCell(0);
    key(&grid(), Qt::Key_Delete);
    undoKey();
    redoKey();
    EXPECT_TRUE(showCommands->loadShowFile(document));
    EXPECT_FALSE(edits().canUndo());
    EXPECT_FALSE(edits().canRedo());
}

TEST_F(UndoTest, TheLimitDropsTheOldestSteps) {
    fillRoughShow(10);
    std::vector<ShowState> states{state()};
    const int steps = ShowDocument::UndoLimit + 5;
    for (int i = 0; i < steps; ++i) {
        drag(i % 10, cellCentre((i + 3) % 10));
        states.push_back(state());
    }
    EXPECT_EQ(edits().undoStack().count(), ShowDocument::UndoLimit);
    for (int i = 0; i < ShowDocument::UndoLimit; ++i) undoKey();
    EXPECT_FALSE(edits().canUndo());
    // The slides as they were after the oldest kept step; the active cell is where the next
    // step began.
    const ShowState back = state();
    const ShowState& expected = states[steps - ShowDocument::UndoLimit];
    EXPECT_EQ(back.records, expected.records);
    EXPECT_EQ(back.tiles, expected.tiles);
    EXPECT_TRUE(main->document().isModified()) << "the opened state was dropped with the oldest steps";
}

TEST_F(UndoTest, DeletedTilesAreKeptOnceAndMovesKeepNoPixels) {
    fillRoughShow(10);
    const qsizetype tileBytes = show().thumb(4).sizeInBytes();
    for (int i = 0; i < 5; ++i) drag(0, cellCentre(9));
    const std::size_t afterMoves = edits().heldBytes();
    EXPECT_LT(afterMoves, std::size_t(tileBytes)) << "moves keep positions, no pixels";
    clickCell(4);
    key(&grid(), Qt::Key_X, Qt::ControlModifier);
    key(&grid(), Qt::Key_V, Qt::ControlModifier);
    key(&grid(), Qt::Key_Delete);
    // The cut slide's tile is held by the cut and the paste; only the stack holds it now.
    EXPECT_GE(edits().heldBytes(), afterMoves + std::size_t(tileBytes));
    EXPECT_LT(edits().heldBytes(), afterMoves + std::size_t(2 * tileBytes));
}

} // namespace
} // namespace slidora::test
