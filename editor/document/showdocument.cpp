/*
 * Turns edits of the show into commands on an undo stack, and makes the changes those commands ask
 * for. An edit method checks its arguments and hands a new command to pushChange, which opens the
 * step's macro if needed and pushes; the push runs the command's redo at once. The put, take, move
 * and write methods serve the commands in both directions, so views hear the same kinds of signal
 * for an edit, an undo and a redo. Loading, drawing tiles and saving go past the commands and
 * leave no step.
 */
#include "editor/document/showdocument.h"

#include "editor/document/showcommands.h"

#include <QUndoStack>

#include <algorithm>

#include <unordered_set>
#include <utility>

namespace slidora {

ShowDocument::ShowDocument(QObject* parent) : QObject(parent), mStack(new QUndoStack(this)) {
    // Must come while the stack is still empty, as Qt ignores a new limit otherwise. A whole macro
    // counts as one entry.
    mStack->setUndoLimit(UndoLimit);
    connect(mStack, &QUndoStack::cleanChanged, this, &ShowDocument::followCleanState);
    connect(mStack, &QUndoStack::indexChanged, this, &ShowDocument::followCleanState);
}

ShowDocument::~ShowDocument() {
    // The stack empties itself as it goes; nobody is left to tell.
    mStack->blockSignals(true);
}

void ShowDocument::setPath(const QString& path) {
    if (path == mPath) return;
    mPath = path;
    emit pathChanged(mPath);
}

bool ShowDocument::isModified() const { return !mStack->isClean(); }

// Runs after several stack signals and direct calls, so it compares with the last value told and
// emits on a real switch only.
void ShowDocument::followCleanState() {
    const bool modified = isModified();
    if (modified == mWasModified) return;
    mWasModified = modified;
    emit modifiedChanged(modified);
}

// ---- Steps

ShowDocument::Step::Step(ShowDocument& document, const QString& text) : mDocument(document) {
    mDocument.begin(text);
}

ShowDocument::Step::~Step() { mDocument.end(); }

GridPlace ShowDocument::currentPlace() const { return mPlaceSource ? mPlaceSource() : GridPlace{}; }

// Only the outermost step sets the text and the place. For a paste that inserts a blank slide, the
// depth goes 0, 1, 2, 1, 0, and the macro closes at the last 0.
void ShowDocument::begin(const QString& text) {
    if (mDepth++ > 0) return;
    mText = text;
    mPlaceBefore = currentPlace();
    mMacroOpen = false;
    mLastInsert = nullptr;
}

void ShowDocument::end() {
    if (--mDepth > 0) return;
    mLastInsert = nullptr;
    // Told before the closing mark asks for the place, so a grid that moves in answer to the count
    // is recorded where it ended up.
    if (std::exchange(mCountPending, false)) emit slideCountChanged(slideCount());
    if (!mMacroOpen) return;
    mStack->push(new GridPlaceMark(*this, GridPlaceMark::Edge::Closing, currentPlace()));
    mStack->endMacro();
    mMacroOpen = false;
}

void ShowDocument::countChanged() {
    // Inside an edit the count is told once the edit is whole, so nothing reacts to a state
    // the user never sees (the add buttons stay as the edit set them while it runs).
    if (mDepth > 0) mCountPending = true;
    else emit slideCountChanged(slideCount());
}

void ShowDocument::openMacro() {
    // Opened on the first change only, so a step that changed nothing leaves no entry.
    if (mMacroOpen) return;
    mStack->beginMacro(mText);
    // Pushed before the first change, so it is undone after all of them. It holds the place read
    // in begin, not the present one.
    mStack->push(new GridPlaceMark(*this, GridPlaceMark::Edge::Opening, mPlaceBefore));
    mMacroOpen = true;
}

// Hands the command over to the stack, which deletes it. With no step open, the local one raises
// the depth to 1, so the inner call takes the normal path and the macro closes on return.
void ShowDocument::pushChange(SlideEditCommand* command) {
    if (mDepth == 0) {
        // Every caller opens a step; a change made without one still becomes undoable.
        Step step(*this, tr("Edit"));
        pushChange(command);
        return;
    }
    openMacro();
    // Any further change ends the chance to fill the last insert; insert sets the pointer again
    // after its own push.
    mLastInsert = nullptr;
    mStack->push(command);
}

// ---- Edits

bool ShowDocument::insert(int position, const TSlideRecord& record, const QImage& tile,
                          const SlideMotion& motion) {
    // A position equal to the count is allowed and appends.
    if (isFull() || position < 0 || position > slideCount()) return false;
    auto* command = new InsertSlideCommand(*this, {position, record, tile, motion});
    pushChange(command);
    mLastInsert = command;
    return true;
}

bool ShowDocument::remove(int position) {
    if (position < 0 || position >= slideCount()) return false;
    // The slide is copied into the command before the push takes it out, since undo needs it
    // whole.
    pushChange(new RemoveSlideCommand(*this,
                                      {position, slide(position), tile(position), motion(position)}));
    return true;
}

bool ShowDocument::move(int from, int to) {
    if (from < 0 || to < 0 || from >= slideCount() || to >= slideCount()) return false;
    // A move onto itself reports success but pushes nothing, so it opens no macro.
    if (from != to) pushChange(new MoveSlideCommand(*this, from, to));
    return true;
}

void ShowDocument::replace(int position, const TSlideRecord& record, const QImage& tile) {
    if (position < 0 || position >= slideCount()) return;
    // A blank slide just inserted in this step is filled through its own command, so the history
    // holds one insertion. The depth test matters: an insert made without a step sets the pointer
    // after its step has already ended.
    if (mLastInsert && mDepth > 0 && mLastInsert->position() == position) {
        mLastInsert->fill(record, tile);
        return;
    }
    pushChange(new ReplaceSlideCommand(*this, position, record, tile));
}

void ShowDocument::applyDefaults(const SlideDefaults& defaults) {
    if (slideCount() == 0) return;
    pushChange(new ApplyDefaultsCommand(*this, defaults));
}

void ShowDocument::setSlideMotion(int position, const SlideMotion& motion) {
    // The parameter hides the method of the same name, hence this->.
    if (position < 0 || position >= slideCount() || this->motion(position) == motion) return;
    pushChange(new SlideMotionCommand(*this, position, motion));
}

void ShowDocument::setShowMotion(const ShowMotion& motion) {
    if (motion == mShowMotion) return;
    pushChange(new ShowMotionCommand(*this, motion));
}

void ShowDocument::setMusic(const ShowMusic& music) {
    if (music == mMusic) return;
    pushChange(new ShowMusicCommand(*this, music));
}

ShowExtension ShowDocument::extension() const {
    const auto motions = mSlides.motions();
    return {mShowMotion, {motions.begin(), motions.end()}, mMusic, mUnknownTags};
}

// The depth is tested too, because a step that has changed nothing yet has no open macro and the
// stack alone would still allow an undo.
bool ShowDocument::canUndo() const { return mDepth == 0 && mStack->canUndo(); }
bool ShowDocument::canRedo() const { return mDepth == 0 && mStack->canRedo(); }

void ShowDocument::undo() {
    if (canUndo()) mStack->undo();
}

void ShowDocument::redo() {
    if (canRedo()) mStack->redo();
}

// ---- What the commands do

void ShowDocument::putSlide(const PlacedSlide& placed) {
    if (!mSlides.insert(placed.position, placed.record, placed.motion)) return;
    // Set before the signal, so a listener that reads the new cell finds its tile.
    mSlides.thumb(placed.position) = placed.tile;
    emit slideInserted(placed.position);
    countChanged();
}

void ShowDocument::takeSlide(int position) {
    if (!mSlides.remove(position)) return;
    emit slideRemoved(position);
    countChanged();
}

void ShowDocument::moveSlide(int from, int to) {
    if (mSlides.move(from, to)) emit slideMoved(from, to);
}

void ShowDocument::writeSlide(int position, const TSlideRecord& record, const QImage& tile) {
    if (position < 0 || position >= slideCount()) return;
    mSlides.slide(position) = record;
    mSlides.thumb(position) = tile;
    emit slideChanged(position);
}

void ShowDocument::writeDefaults(const DefaultsApplied& change, bool forward) {
    if (forward) {
        mSlides.applyDefaults(change.defaults);
    } else {
        // One entry of three old values was kept for each slide, in the order delay, hold for
        // audio, show text. The smaller size keeps both lists in range.
        const int n = std::min(slideCount(), int(change.before.size()));
        for (int i = 0; i < n; ++i) {
            TSlideRecord& r = mSlides.slide(i);
            r.DelaySeconds = change.before[std::size_t(i)][0];
            r.UseAudioTime = change.before[std::size_t(i)][1];
            r.ShowText = change.before[std::size_t(i)][2];
        }
    }
    emit slidesChanged();
}

void ShowDocument::writeSlideMotion(int position, const SlideMotion& motion) {
    if (position < 0 || position >= slideCount()) return;
    mSlides.motion(position) = motion;
    emit slideChanged(position);
}

void ShowDocument::writeShowMotion(const ShowMotion& motion) {
    mShowMotion = motion;
    emit showMotionChanged();
}

void ShowDocument::writeMusic(const ShowMusic& music) {
    mMusic = music;
    emit musicChanged();
}

// ---- What is not an edit

void ShowDocument::reset(std::span<const TSlideRecord> records, std::span<const QImage> tiles,
                         const ShowExtension& extension) {
    mSlides.replaceAll(records, extension.slides);
    mShowMotion = extension.show;
    mMusic = extension.music;
    mUnknownTags = extension.unknownTags;
    // With three records and one tile, slide 0 gets the tile and slides 1 and 2 get null ones,
    // which also clears what the old show left there.
    for (int p = 0; p < slideCount(); ++p)
        mSlides.thumb(p) = std::size_t(p) < tiles.size() ? tiles[std::size_t(p)] : QImage();
    // No step of the old show may be undone on this one. (Clearing an empty stack keeps a
    // clean state that was left without a step, hence the explicit clean mark.)
    mStack->clear();
    mStack->setClean();
    followCleanState();
    // Slides, motion, music, tags and history are all new by now, so a listener may read any of
    // them. The path is not touched here.
    emit showMotionChanged();
    emit musicChanged();
    emit slidesReset();
    emit slideCountChanged(slideCount());
}

// Pushes no command: a redrawn tile neither marks the show modified nor can be undone.
void ShowDocument::setTile(int position, const QImage& tile) {
    if (position < 0 || position >= slideCount()) return;
    mSlides.thumb(position) = tile;
    emit slideChanged(position);
}

void ShowDocument::setSpareTiles(const QImage& tile, int upTo) {
    // The end is exclusive: with 7 slides and upTo 20, positions 7 to 19 are filled, capacity
    // permitting.
    for (int p = slideCount(); p < std::min(upTo, SlideShowList::Capacity); ++p)
        mSlides.thumb(p) = tile;
    emit slidesChanged();
}

void ShowDocument::markSaved() {
    mStack->setClean();
    followCleanState();
}

std::size_t ShowDocument::heldBytes() const {
    // A tile the show still holds costs the history nothing; one only the history keeps (a
    // deleted slide's) counts once, however many steps share it.
    std::unordered_set<qint64> counted;
    // Seeding the set with the show's own tiles makes their later insertion fail, so they add no
    // bytes. Copies of a QImage that share pixels share the key.
    for (int p = 0; p < slideCount(); ++p) counted.insert(tile(p).cacheKey());
    std::size_t bytes = 0;
    const auto countTile = [&](const QImage& t) {
        if (!t.isNull() && counted.insert(t.cacheKey()).second) bytes += std::size_t(t.sizeInBytes());
    };
    for (int i = 0; i < mStack->count(); ++i) {
        const QUndoCommand* step = mStack->command(i);
        bytes += sizeof(QUndoCommand);
        // One level of children is enough, as nested steps put their commands in the outer step's
        // macro.
        for (int c = 0; c < step->childCount(); ++c)
            if (const auto* change = dynamic_cast<const SlideEditCommand*>(step->child(c))) {
                bytes += change->heldBytes();
                change->forEachTile(countTile);
            }
    }
    return bytes;
}

} // namespace slidora
