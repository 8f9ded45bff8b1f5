#pragma once
// The show being edited, as one document that every view observes: the slides (records and
// tiles, in play order), the path of the file it was read from or saved to, and the history
// of its edits. Every change of the slides goes through here and is announced by a signal, so
// the title, the grid, the counter and the add buttons follow it without being told by the
// code that made the change.
//
// Edits are undoable: an edit opens a Step (one user command, named for the Edit menu); the
// changes made inside it go on the undo stack as one macro of commands, one command class per
// kind of change. Opening a file, a new show and the repairs made while loading are no edits:
// `reset` replaces the slides and drops the history. The document is modified exactly when
// the undo stack is not at the state last saved or opened (QUndoStack's clean state); the
// flag is derived, never stored.
//
// Widget-free, user-interface thread only. Tiles are QImage values shared with whoever holds
// them (the stack keeps a deleted slide's tile without copying its pixels).

#include "editor/document/slidechanges.h"
#include "model/showextension.h"
#include "model/showlist.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

class QUndoStack;

namespace slidora {

using SlideShowList = ShowList<QImage>;

class ShowDocument : public QObject {
    Q_OBJECT
public:
    static constexpr int UndoLimit = 200;

    explicit ShowDocument(QObject* parent = nullptr);
    ~ShowDocument() override;

    // ---- Reading
    const SlideShowList& slides() const { return mSlides; }
    int slideCount() const { return mSlides.slideCount; }
    bool isFull() const { return mSlides.isFull(); }
    const TSlideRecord& slide(int position) const { return mSlides.slide(position); }
    const QImage& tile(int position) const { return mSlides.thumb(position); }
    std::span<const TSlideRecord> records() const { return mSlides.records(); }
    /// The slide's own transition and pan-and-zoom (none: the show's).
    const SlideMotion& motion(int position) const { return mSlides.motion(position); }
    /// The show's default transition and pan-and-zoom.
    const ShowMotion& showMotion() const { return mShowMotion; }
    /// The music under the show (its tracks as full paths).
    const ShowMusic& music() const { return mMusic; }
    /// What the document stores after its records: the show's and the slides' motion, and the
    /// tags of a later version that came with the file.
    ShowExtension extension() const;

    /// The file the show was read from or last saved to; empty for a new show.
    QString path() const { return mPath; }
    void setPath(const QString& path);
    /// True while the show differs from its file (or, for a new show, from empty).
    bool isModified() const;
    QUndoStack& undoStack() { return *mStack; }

    // ---- Edits
    /// One edit as the user sees it. Steps nest: an inner step (the blank slide a paste
    /// inserts) joins the outer one, whose text names the command. When the outermost step
    /// ends, whatever it changed is one entry of the history; nothing changed, nothing is kept.
    class Step {
    public:
        Step(ShowDocument& document, const QString& text);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        ShowDocument& mDocument;
    };

    /// Puts a slide in at `position` (0..count); false, and nothing kept, when the show is full
    /// or the position is outside.
    bool insert(int position, const TSlideRecord& record, const QImage& tile,
                const SlideMotion& motion = {});
    /// Takes the slide at `position` out; false when there is none.
    bool remove(int position);
    /// Moves a slide; the slides between shift toward the place it left. A move onto itself
    /// changes nothing and is not kept.
    bool move(int from, int to);
    /// Writes `record` and `tile` over the slide at `position`.
    void replace(int position, const TSlideRecord& record, const QImage& tile);
    /// Gives every slide the new delay, hold-for-audio and show-text defaults.
    void applyDefaults(const SlideDefaults& defaults);
    /// The slide's own transition and pan-and-zoom; the same as before is no edit.
    void setSlideMotion(int position, const SlideMotion& motion);
    /// The show's default transition and pan-and-zoom; the same as before is no edit.
    void setShowMotion(const ShowMotion& motion);
    /// The show's music; the same as before is no edit.
    void setMusic(const ShowMusic& music);

    bool canUndo() const;
    bool canRedo() const;
    /// Undo and redo of the last step; refused while a step is open.
    void undo();
    void redo();

    // ---- What is not an edit
    /// The slides of a new or just opened show: the history is dropped and the show is
    /// unmodified. Tiles not given are null until `setTile` draws them. `extension` holds
    /// what the file stored after its records (for a new show, nothing).
    void reset(std::span<const TSlideRecord> records, std::span<const QImage> tiles = {},
               const ShowExtension& extension = {});
    /// A slide's tile drawn again (a show being opened, another screen density).
    void setTile(int position, const QImage& tile);
    /// The tiles the grid shows in its empty cells, past the last slide, up to `upTo`.
    void setSpareTiles(const QImage& tile, int upTo);
    /// The show was just written to its file: this state is the unmodified one.
    void markSaved();

    /// Where the grid stands, asked when a step opens and closes, so undo and redo put the
    /// grid back where the edit found or left it (see placeRestored).
    void setPlaceSource(std::function<GridPlace()> source) { mPlaceSource = std::move(source); }

    /// Bytes the history keeps beside the show: records, bookkeeping, and the pixels of tiles
    /// the show no longer holds (each counted once).
    std::size_t heldBytes() const;

    // ---- Used by the history's commands
    void putSlide(const PlacedSlide& slide);
    void takeSlide(int position);
    void moveSlide(int from, int to);
    void writeSlide(int position, const TSlideRecord& record, const QImage& tile);
    void writeDefaults(const DefaultsApplied& change, bool forward);
    void writeSlideMotion(int position, const SlideMotion& motion);
    void writeShowMotion(const ShowMotion& motion);
    void writeMusic(const ShowMusic& music);
    void restorePlace(const GridPlace& place) { emit placeRestored(place); }

signals:
    void slideInserted(int position);
    void slideRemoved(int position);
    void slideMoved(int from, int to);
    /// A slide's record or tile changed in place.
    void slideChanged(int position);
    /// Several slides changed in place (new defaults for all).
    void slidesChanged();
    /// All slides were replaced (a new or opened show).
    void slidesReset();
    /// The show's default transition or pan-and-zoom changed.
    void showMotionChanged();
    /// The show's music changed.
    void musicChanged();
    /// After a change of the number of slides; inside an edit, once when the edit ends.
    void slideCountChanged(int count);
    void modifiedChanged(bool modified);
    void pathChanged(const QString& path);
    /// After an undo or redo: where the grid stood before (undo) or after (redo) the edit.
    void placeRestored(const GridPlace& place);

private:
    void begin(const QString& text);
    void end();
    /// Opens the stack's macro for the current step on its first change.
    void openMacro();
    void pushChange(class SlideEditCommand* command);
    GridPlace currentPlace() const;
    void followCleanState();
    void countChanged();

    SlideShowList mSlides;
    ShowMotion mShowMotion;
    ShowMusic mMusic;
    std::vector<ExtensionTag> mUnknownTags; ///< kept from the file, written back on save
    QString mPath;
    QUndoStack* mStack;
    std::function<GridPlace()> mPlaceSource;
    int mDepth = 0;
    QString mText;
    GridPlace mPlaceBefore;
    bool mMacroOpen = false;
    class InsertSlideCommand* mLastInsert = nullptr; ///< this step's latest insert, if last
    bool mWasModified = false;
    bool mCountPending = false;
};

} // namespace slidora
