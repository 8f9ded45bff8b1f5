#pragma once
// Every edit of the show as one step on an undo stack. The edit paths (grid, clipboard, add by
// name, image properties, preferences) change the show through this layer inside a Step; the
// step keeps only what it changed (inserted and removed slides with their records and tiles,
// a move's two positions, a replaced slide's before and after, the three fields "apply to
// every slide" set) and, when the edit ends, goes on the stack as one undoable command.
// Undo and redo change the show the same way and refresh the grid's rows, active cell and top
// row, the counter and the add buttons.
//
// The modified flag of the show follows the stack: the show is modified exactly when the stack
// is not at the state last saved or opened (QUndoStack's clean state).
//
// Ownership: owned by the main window. Tiles are QImage values, shared with the show (a kept
// tile holds no pixels of its own until either side is drawn on). User-interface thread only.

#include "model/showlist.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

class QUndoStack;

namespace slidora {

class MainWindow;

/// Where the show grid stood: restored with the show by undo and redo.
struct GridPlace {
    int activeRow = 0;
    int activeColumn = 0;
    int topRow = 0;
    int rowCount = 1;
};

/// A slide put in (or taken out) at `position`, with what it held.
struct PlacedSlide {
    int position = 0;
    TSlideRecord record{};
    QImage tile;
};
struct InsertedSlide : PlacedSlide {};
struct RemovedSlide : PlacedSlide {};
struct MovedSlide {
    int from = 0;
    int to = 0;
};
/// A slide written over in place (the image properties dialog, a paste).
struct ReplacedSlide {
    int position = 0;
    TSlideRecord before{}, after{};
    QImage beforeTile, afterTile;
};
/// New defaults given to every slide: each slide's delay, hold-for-audio and show-text before.
struct DefaultsApplied {
    SlideDefaults defaults;
    std::vector<std::array<std::uint8_t, 3>> before;
};
/// The large, rarer change is held apart, so a move or an insert stays small.
using SlideChange = std::variant<InsertedSlide, RemovedSlide, MovedSlide,
                                 std::unique_ptr<ReplacedSlide>, DefaultsApplied>;

/// The bytes a change keeps beside the show (tiles shared with the show count nothing).
std::size_t heldBytes(const SlideChange& change);

class ShowEdits : public QObject {
    Q_OBJECT
public:
    static constexpr int UndoLimit = 200;

    explicit ShowEdits(MainWindow& main);
    ~ShowEdits() override;

    QUndoStack& stack() { return *mStack; }

    /// One edit as the user sees it. Steps nest: an inner step (the blank slide a paste
    /// inserts) joins the outer one, whose text names the command. When the outermost step
    /// ends, whatever it changed becomes one command; nothing changed, nothing is pushed.
    class Step {
    public:
        Step(ShowEdits& edits, const QString& text);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        ShowEdits& mEdits;
    };

    // The changes; each one is done at once and kept by the open step (there must be one).
    /// ShowList::insert with the tile; false (nothing kept) when refused.
    bool insert(int position, const TSlideRecord& record, const QImage& tile);
    /// ShowList::remove; false when there is no slide there.
    bool remove(int position);
    /// ShowList::move; a move onto itself changes nothing and is not kept.
    bool move(int from, int to);
    /// Writes `record` and `tile` over the slide at `position`.
    void replace(int position, const TSlideRecord& record, const QImage& tile);
    /// ShowList::applyDefaults.
    void applyDefaults(const SlideDefaults& defaults);
    /// Keeps the slide at `position` as inserted: for a slide that other code appended and
    /// finished (the tile maker of add by name).
    void noteInserted(int position);

    /// Undo and redo of the last step; refused while a step is open.
    void undo();
    void redo();
    bool canUndo() const;
    bool canRedo() const;

    /// The show is a new or just opened document: the history is dropped and the show is
    /// unmodified.
    void startFresh();
    /// The show was just saved: this state is the unmodified one.
    void markSaved();

    /// Bytes the commands on the stack keep beside the show: records, bookkeeping, and the
    /// pixels of tiles the show no longer holds (each counted once).
    std::size_t heldBytes() const;

    /// Puts the change into effect on the show (`forward`) or takes it back.
    void apply(const SlideChange& change, bool forward);
    /// Sets the grid, the counter, the add buttons and the title after an undo or redo.
    void showPlace(const GridPlace& place);
    GridPlace currentPlace() const;

private:
    void begin(const QString& text);
    void end();
    void keep(SlideChange change);
    void followCleanState();

    MainWindow& mMain;
    QUndoStack* mStack;
    int mDepth = 0;
    QString mText;
    GridPlace mPlaceBefore;
    std::vector<SlideChange> mChanges;
};

} // namespace slidora
