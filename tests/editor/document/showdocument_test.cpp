// The show document on its own, without a window: each kind of edit changes the slides, tells
// the views and is undone and redone exactly; steps group changes; the modified flag follows
// the undo stack; opening and new shows are no edits.
#include "editor/document/showdocument.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace slidora {
namespace {

// The empty second argument gives the default properties, among them a delay of 5 seconds, which
// is why the expected states below read "a:5:".
TSlideRecord slideNamed(const std::string& name) { return newSlideRecord(name, {}); }

// Format_RGB32 reads back with full alpha, so tileOf(0xff0000) gives the pixel 0xffff0000, printed
// as 4294901760 in the expected states. Tiles are told apart by this one colour.
QImage tileOf(QRgb colour) {
    QImage tile(8, 7, QImage::Format_RGB32);
    tile.fill(colour);
    return tile;
}

/// The slides' names in order, then each tile's colour, for exact comparisons.
std::string stateOf(const ShowDocument& document) {
    std::string state;
    // A slide without a tile prints 0. No RGB32 tile can be mistaken for that, since even a black
    // one reads 0xff000000.
    for (int p = 0; p < document.slideCount(); ++p)
        state += document.slide(p).ImageFile.str() + ":" +
                 std::to_string(document.slide(p).DelaySeconds) + ":" +
                 std::to_string(document.tile(p).isNull() ? 0 : document.tile(p).pixel(0, 0)) +
                 " ";
    return state;
}

/// Every signal the views follow, in the order they came.
class SignalLog {
public:
    // A test makes its log after SetUp has filled the document, so the signals of that first reset
    // are not in it.
    explicit SignalLog(ShowDocument& d) {
        QObject::connect(&d, &ShowDocument::slideInserted, [this](int p) { add("insert", p); });
        QObject::connect(&d, &ShowDocument::slideRemoved, [this](int p) { add("remove", p); });
        // Both positions are packed into one number: a move from 0 to 2 logs "move 2", one from 2
        // to 0 would log "move 200". This is unambiguous while the target stays below 100.
        QObject::connect(&d, &ShowDocument::slideMoved,
                         [this](int f, int t) { add("move", f * 100 + t); });
        QObject::connect(&d, &ShowDocument::slideChanged, [this](int p) { add("change", p); });
        QObject::connect(&d, &ShowDocument::slidesChanged, [this] { add("changeAll", -1); });
        QObject::connect(&d, &ShowDocument::slidesReset, [this] { add("reset", -1); });
        QObject::connect(&d, &ShowDocument::slideCountChanged, [this](int n) { add("count", n); });
        // The flag is logged as a number, "modified 1" for unsaved and "modified 0" for clean.
        QObject::connect(&d, &ShowDocument::modifiedChanged,
                         [this](bool m) { add("modified", m); });
    }
    // Taking empties the log, so the next take returns only what was announced in between.
    std::string take() { return std::exchange(mText, {}); }

private:
    void add(const char* what, int n) { mText += std::string(what) + " " + std::to_string(n) + ";"; }
    std::string mText;
};

class ShowDocumentTest : public testing::Test {
protected:
    // Each test starts from three slides a, b and c in red, green and blue, at positions 0 to 2.
    // They come in by reset, not by insert, so the undo stack is empty and the show is unmodified.
    void SetUp() override {
        const TSlideRecord records[] = {slideNamed("a"), slideNamed("b"), slideNamed("c")};
        const QImage tiles[] = {tileOf(0xff0000), tileOf(0x00ff00), tileOf(0x0000ff)};
        document.reset(records, tiles);
    }
    ShowDocument document;
};

// One edit of each kind: what it does, what the views hear, and that undo and redo give the
// states before and after exactly.
struct EditCase {
    const char* name;
    std::function<void(ShowDocument&)> edit;
    const char* after;   ///< stateOf after the edit
    // Leaves out "modified 1;", which the test adds itself, because each case starts from a clean
    // show and so has to set the flag.
    const char* announced; ///< what the edit itself tells the views
};

// GoogleTest finds this by the argument's type and prints the case's name in a failure instead of
// the bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// The fixture is a plain testing::Test so that the TEST_F tests can share it; the parameter comes
// in by the second base.
class EachEdit : public ShowDocumentTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EachEdit, ChangesTellsTheViewsAndIsUndoneAndRedoneExactly) {
    const std::string before = stateOf(document);
    SignalLog log(document);
    {
        // The step ends with this block. The count and modified signals come only then, so the log
        // must not be compared before the block is closed.
        ShowDocument::Step step(document, "Edit");
        GetParam().edit(document);
    }
    EXPECT_EQ(stateOf(document), GetParam().after);
    // The order is part of the check: first the slides' own signals, then the count if it changed,
    // and the modified flag last.
    EXPECT_EQ(log.take(), std::string(GetParam().announced) + "modified 1;");
    EXPECT_TRUE(document.isModified());
    // One entry even for the case that makes two changes, because they share the step.
    EXPECT_EQ(document.undoStack().count(), 1);

    document.undo();
    EXPECT_EQ(stateOf(document), before);
    EXPECT_FALSE(document.isModified()) << "back at the opened state";
    // Which signals an undo sends is left open here, only that the views hear something. Taking
    // the log also empties it.
    EXPECT_FALSE(log.take().empty());
    document.redo();
    EXPECT_EQ(stateOf(document), GetParam().after);
    EXPECT_TRUE(document.isModified());
    // The second undo runs after a redo, so it shows that redoing left the stored earlier state
    // intact.
    document.undo();
    EXPECT_EQ(stateOf(document), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EachEdit,
    testing::Values(
        EditCase{"insert",
                 [](ShowDocument& d) { d.insert(1, slideNamed("n"), tileOf(0x111111)); },
                 "a:5:4294901760 n:5:4279308561 b:5:4278255360 c:5:4278190335 ",
                 "insert 1;count 4;"},
        EditCase{"remove", [](ShowDocument& d) { d.remove(0); },
                 "b:5:4278255360 c:5:4278190335 ", "remove 0;count 2;"},
        EditCase{"move", [](ShowDocument& d) { d.move(0, 2); },
                 "b:5:4278255360 c:5:4278190335 a:5:4294901760 ", "move 2;"},
        EditCase{"replace",
                 [](ShowDocument& d) { d.replace(2, slideNamed("z"), tileOf(0x222222)); },
                 "a:5:4294901760 b:5:4278255360 z:5:4280427042 ", "change 2;"},
        EditCase{"applyDefaults", [](ShowDocument& d) { d.applyDefaults({9, true, true}); },
                 "a:9:4294901760 b:9:4278255360 c:9:4278190335 ", "changeAll -1;"},
        EditCase{"pasteIsOneInsert",
                 [](ShowDocument& d) {
                     // Position 3 is one past the last slide, so this appends. The replace then
                     // works on the slide just added, and the views hear both changes but only one
                     // count, 4.
                     d.insert(3, slideNamed("blank"), tileOf(0xffffff));
                     d.replace(3, slideNamed("p"), tileOf(0x333333));
                 },
                 "a:5:4294901760 b:5:4278255360 c:5:4278190335 p:5:4281545523 ",
                 "insert 3;change 3;count 4;"}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused changes and a move onto itself change nothing, keep nothing and mark nothing.
TEST_F(ShowDocumentTest, ChangesThatChangeNothingLeaveNoStep) {
    SignalLog log(document);
    {
        ShowDocument::Step step(document, "Nothing");
        // The valid positions are 0 to 2, so 3 is just past the end for a removal, though it would
        // be a valid place to insert.
        EXPECT_FALSE(document.remove(3));
        EXPECT_FALSE(document.insert(5, slideNamed("x"), {}));
        // A move onto itself is a valid request and returns true, yet it must not be recorded; the
        // refused move below returns false, since its target has to be an existing position.
        EXPECT_TRUE(document.move(1, 1));
        EXPECT_FALSE(document.move(0, 3));
        document.replace(-1, slideNamed("x"), {});
    }
    // Closing a step that recorded nothing has to be silent too: no count, no modified flag and no
    // empty entry in the history.
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(document.undoStack().count(), 0);
    EXPECT_FALSE(document.isModified());
}

// Only the outermost step closes the entry. The inner one ends first, and its change waits for the
// rest of the outer step under the outer name.
TEST_F(ShowDocumentTest, NestedStepsAreOneEntryNamedByTheOuterOne) {
    {
        ShowDocument::Step outer(document, "Paste");
        {
            ShowDocument::Step inner(document, "Insert Blank Slide");
            document.insert(0, slideNamed("blank"), {});
            EXPECT_FALSE(document.canUndo()) << "no undo inside an open step";
        }
        // With the blank slide at 0 the show is blank, a, b, c, so this removes c.
        document.remove(3);
    }
    ASSERT_EQ(document.undoStack().count(), 1);
    EXPECT_EQ(document.undoStack().undoText(), "Paste");
    document.undo();
    EXPECT_EQ(document.slideCount(), 3);
    // The count was 3 before the undo as well (3 + 1 - 1), so it is the first slide's name that
    // shows the insert was taken back.
    EXPECT_EQ(document.slide(0).ImageFile.str(), "a");
}

TEST_F(ShowDocumentTest, TheCountIsToldOnceWhenTheEditEnds) {
    QSignalSpy counts(&document, &ShowDocument::slideCountChanged);
    {
        ShowDocument::Step step(document, "Add All");
        for (int i = 0; i < 5; ++i) document.insert(0, slideNamed("x"), {});
        EXPECT_EQ(counts.count(), 0);
    }
    ASSERT_EQ(counts.count(), 1);
    // Three slides from SetUp and five inserts make 8; the one signal carries the final count, not
    // a step on the way.
    EXPECT_EQ(counts.first().first().toInt(), 8);
}

// The modified flag is the stack's clean state: saving makes the current state the clean one,
// undoing past it or adding after it is unsaved work, and a new or opened show is clean.
TEST_F(ShowDocumentTest, ModifiedFollowsTheStack) {
    QSignalSpy modified(&document, &ShowDocument::modifiedChanged);
    // A change made without an open step still becomes an entry of its own, which the undo below
    // relies on.
    document.remove(0);
    EXPECT_TRUE(document.isModified());
    document.markSaved();
    EXPECT_FALSE(document.isModified());
    document.undo();
    EXPECT_TRUE(document.isModified()) << "the saved show had two slides";
    document.redo();
    EXPECT_FALSE(document.isModified());
    // This follows the redo, so it goes on top of the saved state and leaves it by a new entry
    // rather than by an undo.
    document.remove(0);
    EXPECT_TRUE(document.isModified());
    document.reset({});
    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(document.canUndo()) << "a new show has no history";
    // resetClean leaves the stack with no clean state at all, so the show counts as modified
    // although the stack is empty. The reset that follows has to make it clean again.
    document.undoStack().resetClean(); // unsaved without a step to undo
    EXPECT_TRUE(document.isModified());
    document.reset({});
    EXPECT_FALSE(document.isModified());
    const QList<bool> seen = [&] {
        QList<bool> values;
        for (const QList<QVariant>& args : modified) values << args.first().toBool();
        return values;
    }();
    // One value for each flip: remove, markSaved, undo, redo, remove, reset, resetClean, reset. A
    // repeated value here would mean that the signal was sent without a change.
    EXPECT_EQ(seen, QList<bool>({true, false, true, false, true, false, true, false}));
}

TEST_F(ShowDocumentTest, UndoAndRedoPutTheGridBackWhereTheEditFoundAndLeftIt) {
    GridPlace place{0, 1, 0, 1};
    // The document has no grid of its own, so it asks this function for the current place when it
    // needs to remember one.
    document.setPlaceSource([&] { return place; });
    QList<int> restoredColumns;
    QObject::connect(&document, &ShowDocument::placeRestored,
                     [&](const GridPlace& p) { restoredColumns << p.activeColumn; });
    {
        ShowDocument::Step step(document, "Delete");
        document.remove(1);
        // Moves the active cell inside the step, as the edit itself would. The step keeps column 1
        // as the place before and column 4 as the place after.
        place.activeColumn = 4;
    }
    place.activeColumn = 2; // the user clicked elsewhere
    document.undo();
    document.redo();
    // Undo gives back column 1 and redo column 4. Column 2, where the grid stood when undo was
    // called, plays no part.
    EXPECT_EQ(restoredColumns, QList<int>({1, 4}));
}

TEST_F(ShowDocumentTest, TheHistoryKeepsAtMostItsLimitOfSteps) {
    for (int i = 0; i < ShowDocument::UndoLimit + 3; ++i) {
        ShowDocument::Step step(document, "Move");
        // Swapping the first two slides changes the show every time, so each round leaves an
        // entry; a move onto itself would leave none.
        document.move(0, 1);
    }
    EXPECT_EQ(document.undoStack().count(), ShowDocument::UndoLimit);
    while (document.canUndo()) document.undo();
    // Three more steps than the limit push out the three oldest, and the clean state goes with
    // them. Undoing all that is left stops three moves short of the opened show.
    EXPECT_TRUE(document.isModified()) << "the opened state went with the oldest steps";
}

TEST_F(ShowDocumentTest, PathAndTilesAreNoEdits) {
    QSignalSpy paths(&document, &ShowDocument::pathChanged);
    QSignalSpy changed(&document, &ShowDocument::slideChanged);
    document.setPath("/shows/trip.sdx");
    // The same path again sends no signal, which is why one is counted below.
    document.setPath("/shows/trip.sdx");
    // The views must repaint the slide, so slideChanged is sent, but a tile is only a picture of
    // the slide and goes past the undo stack.
    document.setTile(1, tileOf(0x444444));
    EXPECT_EQ(paths.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(document.tile(1).pixel(0, 0), 0xff444444u);
    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(document.canUndo());
}

// A deleted slide's tile is kept by the history and counted once; a tile the show still
// holds costs the history nothing.
TEST_F(ShowDocumentTest, HeldBytesCountTilesOnlyTheHistoryKeeps) {
    for (int i = 0; i < 10; ++i) document.move(0, 2);
    // Taken after ten moves, whose tiles are all still in the show, so that what the removal adds
    // can be measured on its own.
    const std::size_t afterMoves = document.heldBytes();
    const std::size_t tileBytes = std::size_t(document.tile(0).sizeInBytes());
    document.remove(0);
    EXPECT_GE(document.heldBytes(), afterMoves + tileBytes);
    // A tile here is 8 × 7 pixels of 4 bytes, 224 bytes. The removal has to add at least that, and
    // less than twice that plus the room of four slide records.
    EXPECT_LT(document.heldBytes(), afterMoves + 2 * tileBytes + sizeof(TSlideRecord) * 4);
}

} // namespace
} // namespace slidora

namespace slidora {
namespace {

// Sets only the slide's own transition; the other part of its motion stays unset.
SlideMotion wipe(int ms) { return {Transition{TransitionKind::WipeLeft, ms}, std::nullopt}; }

/// Each slide's own transition time (0 for none), in order.
std::vector<int> ownTransitions(const ShowDocument& document) {
    std::vector<int> times;
    // The transition is optional, so a slide that has none must be tested before its time is read.
    for (int p = 0; p < document.slideCount(); ++p)
        times.push_back(document.motion(p).transition ? document.motion(p).transition->durationMs : 0);
    return times;
}

TEST_F(ShowDocumentTest, SlideMotionIsAnEditThatUndoesAndRedoes) {
    SignalLog log(document);
    {
        ShowDocument::Step step(document, "Image Properties");
        document.setSlideMotion(1, wipe(700));
    }
    EXPECT_EQ(ownTransitions(document), (std::vector<int>{0, 700, 0}));
    EXPECT_TRUE(document.isModified());
    // The slide reports its new motion by the same signal as any other change to it, and no count
    // is sent because the number of slides stays.
    EXPECT_EQ(log.take(), "change 1;modified 1;");
    document.undo();
    EXPECT_EQ(ownTransitions(document), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(document.isModified());
    document.redo();
    EXPECT_EQ(ownTransitions(document), (std::vector<int>{0, 700, 0}));
}

// The slides and the show begin with default motion, so setting the default again compares equal
// and records nothing, even without a step around it.
TEST_F(ShowDocumentTest, TheSameMotionAgainIsNoEdit) {
    document.setSlideMotion(0, {});
    document.setShowMotion({});
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(document.undoStack().count(), 0);
}

TEST_F(ShowDocumentTest, ShowMotionIsAnEditThatUndoesAndRedoes) {
    QSignalSpy changed(&document, &ShowDocument::showMotionChanged);
    ShowMotion motion;
    motion.transition = {TransitionKind::Crossfade, 1200};
    motion.panZoom = PanZoomMode::Auto;
    {
        ShowDocument::Step step(document, "Show Settings");
        document.setShowMotion(motion);
    }
    EXPECT_EQ(document.showMotion(), motion);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(document.undoStack().undoText(), "Show Settings");
    document.undo();
    EXPECT_TRUE(document.showMotion().isDefault());
    document.redo();
    EXPECT_EQ(document.showMotion(), motion);
    // The extension, which is what reset takes in, has to show the redone motion too and not only
    // the getter.
    EXPECT_EQ(document.extension().show, motion);
}

TEST_F(ShowDocumentTest, MotionTravelsWithItsSlide) {
    document.setSlideMotion(0, wipe(300));
    document.setSlideMotion(2, wipe(900));
    document.move(0, 2); // b c a
    EXPECT_EQ(ownTransitions(document), (std::vector<int>{0, 900, 300}));
    document.remove(1); // b a
    EXPECT_EQ(ownTransitions(document), (std::vector<int>{0, 300}));
    document.undo(); // c comes back with its wipe
    EXPECT_EQ(ownTransitions(document), (std::vector<int>{0, 900, 300}));
    // This new edit follows an undo, so the undone removal can no longer be redone and drops out
    // of the history.
    document.insert(0, slideNamed("d"), tileOf(0), wipe(400));
    EXPECT_EQ(ownTransitions(document), (std::vector<int>{400, 0, 900, 300}));
    // Four entries are left to undo: the insert, the move and the two motions. The removal was
    // undone above and is gone.
    document.undo();
    document.undo();
    document.undo();
    document.undo();
    EXPECT_EQ(ownTransitions(document), (std::vector<int>{0, 0, 0}));
}

TEST_F(ShowDocumentTest, ResetTakesTheFilesExtensionAndNewShowsHaveNone) {
    ShowExtension ext;
    ext.show.transition = {TransitionKind::Iris, 800};
    // One motion for each of the two records below; the first stays at its default.
    ext.slides.resize(2);
    ext.slides[1] = wipe(500);
    // A tag the program does not know has to survive the reset unchanged, as the comparison of the
    // whole extension checks.
    ext.unknownTags.push_back({{'N', 'E', 'X', 'T'}, {9}});
    const TSlideRecord records[] = {slideNamed("x"), slideNamed("y")};
    document.reset(records, {}, ext);
    EXPECT_FALSE(document.isModified());
    EXPECT_EQ(document.extension(), ext);
    document.reset({});
    // Covers the show's motion, the slides' motions and the unknown tag alike: none may leak from
    // the earlier show into a new one.
    EXPECT_TRUE(document.extension().isEmpty());
}

} // namespace
} // namespace slidora
