#pragma once
// Editing the show in its grid: adding the selected or all
// listed images, inserting a blank slide, deleting the active slide, and moving a slide by
// dragging it inside the grid, with the limit message, the row count, the counter and the
// add buttons kept up to date. Tiles move with their records and are copied, never decoded
// again; an add copies the image list's tile.
//
// User-interface thread only. The drag's auto-scroll waits with waitWithMessages, so the
// mouse handlers can run again nested inside a wait.

#include "editor/document/showgridmodel.h"
#include "editor/shell/windowparts.h"
#include "editor/show/gridgeometry.h"
#include "editor/show/slideclipboard.h"

#include <QObject>
#include <QPoint>

#include <functional>

class QMouseEvent;

namespace slidora {

struct EditorSession;
class EditorSettings;
class FolderListing;
class ListTiles;
class ShowDocument;
class SlideThumbs;
class TickClock;

/// The image list as the grid adds from it: its files and its choice of rows.
struct ImageListSource {
    const FolderListing& listing;
    TileTable& list;
};

/// The message given when an add or insert meets the 500-slide limit.
void showSlideLimitMessage();

class ShowGridEditor : public QObject, public SlideGridCommands {
    Q_OBJECT
public:
    /// Connects itself to the add buttons and the grid's mouse and focus events, and keeps the
    /// counter and the add buttons in step with the document.
    ShowGridEditor(ShowDocument& document, const EditorSettings& settings, EditorSession& session,
                   SlideThumbs& thumbs, ShowGridControls grid, ImageListSource images,
                   const FocusTargets& focus, QObject* parent = nullptr);

    /// Add the selected images of the image list (in list order), or its active one, before
    /// the active cell. `fromButton`: the button itself was pressed (not a drop), so the
    /// image list gets the focus back after adding its active image.
    void addSelected(bool fromButton = true);
    /// Add every listed image, in list order, before the active cell.
    void addAll(bool fromButton = true);
    bool insertBlankSlide() override;
    /// Delete: a character or the selection in a focused path box, or the active slide when
    /// the grid has the focus.
    void deleteSelection();
    void deleteActiveSlide() override;

    /// The insertion position: the active cell, or the end of the show (moving the active
    /// cell there) when the active cell lies beyond it.
    int insertionPosition();

    /// The tile of a list row, made at once when it is not ready (the list's tiles).
    std::function<QImage(int row)> listTile;
    /// Run for a double click on a slide with its image file (the preview window).
    std::function<void(const QString& imageFile)> previewImage;
    /// Run for a right click on a slide (the image properties dialog).
    std::function<void()> openProperties;

    /// The right-button press of the grid; `fromMenu` keeps the active cell (the Image
    /// Properties command passes it).
    void showGridRightClicked(QPoint viewportPos, bool fromMenu);
    /// The double click: preview of the active slide (View > Image passes it too).
    void showGridDoubleClicked();

    /// Waits of the drag's auto-scroll use this clock (tests pass one that runs fast).
    void setTickClock(TickClock& clock) { mClock = &clock; }
    static constexpr int AutoScrollWaitMs = 4500;

    bool gridDragArmed() const { return mGridDragArmed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showGridPressed(QMouseEvent* event);
    void showGridMouseMoved(QMouseEvent* event);
    void showGridReleased(QMouseEvent* event);
    void setDragCursor(bool drag);
    bool autoScroll(int y);
    void moveDraggedSlide(int row, int column);

    bool insertListImage(int row, int p);
    void clearInPathBox(bool imageFolderBox);
    void updateRowCount();
    void updateCounterAndButtons();
    void showSlideCount(int count);
    int activePosition() const { return activeGridPosition(mGrid.selection); }

    ShowDocument& mDocument;
    const EditorSettings& mSettings;
    EditorSession& mSession;
    SlideThumbs& mThumbs;
    ShowGridControls mGrid;
    ImageListSource mImages;
    const FocusTargets& mFocus;
    TickClock* mClock;
    bool mGridDragArmed = false;
    bool mDragCursor = false;
    int mDragOriginRow = 0;
    int mDragOriginColumn = 0;
};

} // namespace slidora
