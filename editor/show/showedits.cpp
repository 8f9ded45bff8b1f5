/*
 * Makes changes to the show undoable. Each editing method alters the show at once and hands a
 * SlideChange to keep(). The changes gather in mChanges while a Step is open, and when the
 * outermost one closes, end() pushes them as one ShowEditCommand. Undo and redo replay them
 * through apply() and restore the grid with showPlace(). After each move of the stack,
 * followCleanState() sets the show's modified flag from the stack's clean state.
 */
#include "editor/show/showedits.h"

#include "editor/shell/mainwindow.h"
#include "editor/show/countertext.h"
#include "platform/table/tiletable.h"

#include <QLabel>
#include <QPushButton>
#include <QUndoCommand>
#include <QUndoStack>

#include <unordered_set>

namespace slidora {

namespace {

// Merges the lambdas' call operators into one overload set, so std::visit picks the handler by the
// type of change.
template <class... Fs> struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Aggregate deduction (C++20) is missing from clang before 17; the guide lets every compiler
// deduce the lambdas' types.
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

/// Calls `f` with every tile `change` keeps.
template <class F> void tilesOf(const SlideChange& change, F&& f) {
    // Moves and applied defaults fall through, as they keep no tile.
    if (const auto* s = std::get_if<InsertedSlide>(&change)) f(s->tile);
    else if (const auto* s = std::get_if<RemovedSlide>(&change)) f(s->tile);
    else if (const auto* r = std::get_if<std::unique_ptr<ReplacedSlide>>(&change)) {
        f((*r)->beforeTile);
        f((*r)->afterTile);
    }
}

/// One finished edit: its changes in the order they were made, and the grid around it.
class ShowEditCommand : public QUndoCommand {
public:
    ShowEditCommand(ShowEdits& edits, const QString& text, std::vector<SlideChange> changes,
                    GridPlace before, GridPlace after)
        : QUndoCommand(text), mEdits(edits), mChanges(std::move(changes)), mBefore(before),
          mAfter(after) {}

    void undo() override {
        // Backwards, because each position holds only for the show as it was at that change. After
        // inserting at 3 and removing 0, the new slide sits at 2; putting 0 back first returns it
        // to 3, where the removal expects it.
        for (auto c = mChanges.crbegin(); c != mChanges.crend(); ++c) mEdits.apply(*c, false);
        mEdits.showPlace(mBefore);
    }

    void redo() override {
        // The edit itself already changed the show when it was pushed.
        if (mDone) {
            mDone = false;
            return;
        }
        for (const SlideChange& c : mChanges) mEdits.apply(c, true);
        mEdits.showPlace(mAfter);
    }

    std::size_t heldBytes() const {
        // Tiles are left out here; ShowEdits::heldBytes() adds them, since several commands can
        // share one.
        std::size_t bytes = sizeof(*this) + mChanges.capacity() * sizeof(SlideChange);
        for (const SlideChange& c : mChanges) bytes += slidora::heldBytes(c);
        return bytes;
    }

    template <class F> void forEachTile(F&& f) const {
        for (const SlideChange& c : mChanges) tilesOf(c, f);
    }

private:
    ShowEdits& mEdits;
    std::vector<SlideChange> mChanges;
    GridPlace mBefore, mAfter;
    // QUndoStack::push() calls redo() at once; this makes that first call do nothing, and later
    // calls replay the changes.
    bool mDone = true;
};

void putSlide(ShowList<QImage>& show, const PlacedSlide& slide) {
    // The tile is set only after a successful insertion; otherwise it would overwrite that of
    // another slide.
    if (show.insert(slide.position, slide.record)) show.thumb(slide.position) = slide.tile;
}

} // namespace

// Counts only what lies outside the variant itself: the replaced slide behind its pointer and the
// saved defaults in their vector. The other kinds add nothing, tiles aside.
std::size_t heldBytes(const SlideChange& change) {
    return std::visit(
        Overloaded{[](const std::unique_ptr<ReplacedSlide>& r) -> std::size_t {
                       return r ? sizeof(ReplacedSlide) : 0;
                   },
                   [](const DefaultsApplied& d) -> std::size_t {
                       return d.before.capacity() * sizeof(d.before[0]);
                   },
                   [](const auto&) -> std::size_t { return 0; }},
        change);
}

ShowEdits::ShowEdits(MainWindow& main)
    : QObject(&main), mMain(main), mStack(new QUndoStack(this)) {
    // QUndoStack takes a limit only while it is empty, so it is set before any edit.
    mStack->setUndoLimit(UndoLimit);
    connect(mStack, &QUndoStack::cleanChanged, this, &ShowEdits::followCleanState);
    // cleanChanged alone is not enough: a step between two unclean states does not emit it, yet
    // the flag and title must still follow.
    connect(mStack, &QUndoStack::indexChanged, this, &ShowEdits::followCleanState);
}

ShowEdits::~ShowEdits() {
    // The stack empties itself as it goes; the window around it is being taken down.
    mStack->blockSignals(true);
}

ShowEdits::Step::Step(ShowEdits& edits, const QString& text) : mEdits(edits) {
    mEdits.begin(text);
}

ShowEdits::Step::~Step() { mEdits.end(); }

void ShowEdits::begin(const QString& text) {
    // Only the outermost step sets the text and the place to return to; inner ones just raise the
    // depth and their changes join it.
    if (mDepth++ > 0) return;
    mText = text;
    mPlaceBefore = currentPlace();
    mChanges.clear();
}

void ShowEdits::end() {
    // A step that changed nothing leaves no entry on the stack.
    if (--mDepth > 0 || mChanges.empty()) return;
    auto* command = new ShowEditCommand(*this, mText, std::move(mChanges), mPlaceBefore,
                                        currentPlace());
    // A moved-from vector has no guaranteed content, so it is emptied explicitly, and before
    // push() sends its signals.
    mChanges.clear();
    mStack->push(command);
}

void ShowEdits::keep(SlideChange change) {
    if (mDepth == 0) {
        // Every caller opens a step; a change made without one still becomes undoable.
        Step step(*this, tr("Edit"));
        // Added after the step's constructor has cleared the list; the step closes on return and
        // pushes this one change.
        mChanges.push_back(std::move(change));
        return;
    }
    mChanges.push_back(std::move(change));
}

bool ShowEdits::insert(int position, const TSlideRecord& record, const QImage& tile) {
    ShowList<QImage>& show = mMain.Show;
    if (!show.insert(position, record)) return false;
    show.thumb(position) = tile;
    keep(InsertedSlide{{position, record, tile}});
    return true;
}

bool ShowEdits::remove(int position) {
    ShowList<QImage>& show = mMain.Show;
    if (position < 0 || position >= show.SlideCount) return false;
    // The record and tile are copied before the removal, as undo has no other source for them.
    RemovedSlide removed{{position, show.slide(position), show.thumb(position)}};
    show.remove(position);
    keep(std::move(removed));
    return true;
}

bool ShowEdits::move(int from, int to) {
    if (!mMain.Show.move(from, to)) return false;
    // A move onto the same place succeeds but records nothing, so no empty undo entry appears.
    if (from != to) keep(MovedSlide{from, to});
    return true;
}

void ShowEdits::replace(int position, const TSlideRecord& record, const QImage& tile) {
    ShowList<QImage>& show = mMain.Show;
    if (position < 0 || position >= show.SlideCount) return;
    // A slide inserted by this step and filled at once (a paste) stays one insertion.
    if (!mChanges.empty() && mDepth > 0)
        if (auto* inserted = std::get_if<InsertedSlide>(&mChanges.back());
            inserted && inserted->position == position) {
            // The recorded insertion takes the new content, so redo inserts the final slide
            // directly. Only the last change is looked at: any change recorded in between makes
            // this a separate replacement.
            inserted->record = record;
            inserted->tile = tile;
            show.slide(position) = record;
            show.thumb(position) = tile;
            return;
        }
    // Saves the old record and tile before the next lines overwrite them.
    auto replaced = std::make_unique<ReplacedSlide>(
        ReplacedSlide{position, show.slide(position), record, show.thumb(position), tile});
    show.slide(position) = record;
    show.thumb(position) = tile;
    keep(std::move(replaced));
}

void ShowEdits::applyDefaults(const SlideDefaults& defaults) {
    ShowList<QImage>& show = mMain.Show;
    if (show.SlideCount == 0) return;
    DefaultsApplied applied{defaults, {}};
    // One entry per slide in show order; undo matches them to slides by index.
    applied.before.reserve(std::size_t(show.SlideCount));
    for (const TSlideRecord& r : show.records())
        applied.before.push_back({r.DelaySeconds, r.UseAudioTime, r.ShowText});
    show.applyDefaults(defaults);
    keep(std::move(applied));
}

// Records a slide that is already in the show. Call it before another change shifts the slide,
// because undo removes whatever is at this position.
void ShowEdits::noteInserted(int position) {
    const ShowList<QImage>& show = mMain.Show;
    if (position < 0 || position >= show.SlideCount) return;
    keep(InsertedSlide{{position, show.slide(position), show.thumb(position)}});
}

// Works on the show directly rather than through insert() or remove(), so replaying records no new
// changes.
void ShowEdits::apply(const SlideChange& change, bool forward) {
    ShowList<QImage>& show = mMain.Show;
    std::visit(
        Overloaded{
            [&](const InsertedSlide& s) {
                if (forward) putSlide(show, s);
                else show.remove(s.position);
            },
            [&](const RemovedSlide& s) {
                if (forward) show.remove(s.position);
                else putSlide(show, s);
            },
            [&](const MovedSlide& m) {
                if (forward) show.move(m.from, m.to);
                else show.move(m.to, m.from);
            },
            [&](const std::unique_ptr<ReplacedSlide>& r) {
                show.slide(r->position) = forward ? r->after : r->before;
                show.thumb(r->position) = forward ? r->afterTile : r->beforeTile;
            },
            [&](const DefaultsApplied& d) {
                if (forward) {
                    show.applyDefaults(d.defaults);
                    return;
                }
                // The smaller count keeps both the slides and the saved values within bounds.
                const int n = std::min(show.SlideCount, int(d.before.size()));
                for (int i = 0; i < n; ++i) {
                    TSlideRecord& r = show.slide(i);
                    // The indexes follow the order in which applyDefaults() saved the fields:
                    // delay, audio time, text.
                    r.DelaySeconds = d.before[std::size_t(i)][0];
                    r.UseAudioTime = d.before[std::size_t(i)][1];
                    r.ShowText = d.before[std::size_t(i)][2];
                }
            }},
        change);
}

GridPlace ShowEdits::currentPlace() const {
    const TileTable& grid = *mMain.showGrid;
    return {grid.activeRow(), grid.activeColumn(), grid.topRow(), grid.rowCount()};
}

void ShowEdits::showPlace(const GridPlace& place) {
    TileTable& grid = *mMain.showGrid;
    // The row count comes first, since the active cell and top row refer to rows that must exist.
    grid.setRowCount(place.rowCount);
    grid.setActiveCell(place.activeRow, place.activeColumn);
    grid.setTopRow(place.topRow);
    grid.refresh();
    const int count = mMain.Show.SlideCount;
    mMain.slideCountLabel->setText(slideCounterText(count));
    // Undoing a removal can fill the show again, so the add buttons are set after every replay.
    const bool room = count < MaxSlides;
    mMain.addSelectedButton->setEnabled(room);
    mMain.addAllButton->setEnabled(room);
}

// Refused while a step is open: the changes gathered so far rely on positions that an undo would
// shift.
bool ShowEdits::canUndo() const { return mDepth == 0 && mStack->canUndo(); }
bool ShowEdits::canRedo() const { return mDepth == 0 && mStack->canRedo(); }

void ShowEdits::undo() {
    if (canUndo()) mStack->undo();
}

void ShowEdits::redo() {
    if (canRedo()) mStack->redo();
}

void ShowEdits::startFresh() {
    mStack->clear();
    // Called directly, because clearing a stack that is already clean and empty need not signal,
    // and the flag may have been set by the list.
    followCleanState();
}

void ShowEdits::markSaved() {
    mStack->setClean();
    followCleanState();
}

void ShowEdits::followCleanState() {
    // The list's own edits set the flag too; the stack decides, so undoing back to the saved
    // state leaves nothing to ask about at close.
    mMain.Show.ShowModified = !mStack->isClean();
    mMain.refreshTitle();
}

std::size_t ShowEdits::heldBytes() const {
    // A tile the show still holds costs the stack nothing; one only the stack keeps (a
    // deleted slide's) counts once, however many steps share it.
    std::unordered_set<qint64> counted;
    const ShowList<QImage>& show = mMain.Show;
    // Starting with the show's own tiles makes the count below pass over them; copies of a QImage
    // that share their pixels have the same cacheKey.
    for (int p = 0; p < show.SlideCount; ++p) counted.insert(show.thumb(p).cacheKey());
    std::size_t bytes = 0;
    const auto countTile = [&](const QImage& tile) {
        // A 22400-byte tile kept by both an insertion and a later removal adds 22400, not 44800,
        // because the second insert into the set fails.
        if (!tile.isNull() && counted.insert(tile.cacheKey()).second)
            bytes += std::size_t(tile.sizeInBytes());
    };
    // count() includes undone commands, which still hold memory for redo.
    for (int i = 0; i < mStack->count(); ++i)
        if (const auto* c = dynamic_cast<const ShowEditCommand*>(mStack->command(i))) {
            bytes += c->heldBytes();
            c->forEachTile(countTile);
        }
    return bytes;
}

} // namespace slidora
