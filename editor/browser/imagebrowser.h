#pragma once
// The image browser of the main window: the image-folder box and its folder button, the image
// list with its lazily made tiles, the "Files: " counter, the keyboard jumps, the preview
// request, the focus bevel, and dragging tiles from the list onto the show grid. The folder's
// files are kept by the folder listing.
//
// User-interface thread only. Reading a folder decodes no picture, and neither does painting:
// a row shows a placeholder until its tile, made on a worker thread (editor/tiles), arrives;
// an add that needs a tile not made yet makes it at once. Tiles are kept by file, so a
// folder read again shows its tiles at once.
// The drag's auto-scroll waits with waitWithMessages, so the mouse handlers can run again
// nested inside a wait.

#include "editor/shell/windowparts.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;

namespace slidora {

struct EditorSession;
class EditorSettings;
class FolderListing;
class ListTiles;
class PreviewWindow;
class ShowDocument;
class ShowGridModel;
class SlideThumbs;
class FolderDialog;
class FindImageDialog;
class TickClock;

/// The dialogs the browser works with; any may be missing (that part then does nothing).
struct BrowserWindows {
    FindImageDialog* findImageDialog = nullptr;
    FolderDialog* folderDialog = nullptr;
    PreviewWindow* previewWindow = nullptr;
};

/// The controls the browser drives: the folder box and its button, the list, and the show
/// grid its tiles are dragged to.
struct BrowserControls {
    QLineEdit& folderBox;
    QToolButton& chooseFolder;
    ImageListControls list;
    TileTable& grid;
    ShowGridModel& gridCells;
};

/// What the browser works on: the listing it fills, the list's tiles, the image folder kept in
/// the settings, the session's stop flag that ends its waits, the show a drop goes into and
/// the slide tiles' screen readings.
struct BrowserState {
    FolderListing& listing;
    ListTiles& tiles;
    EditorSettings& settings;
    EditorSession& session;
    const ShowDocument& document;
    SlideThumbs& thumbs;
};

/// Where a point of the list's drag lies with respect to the show grid.
enum class DragZone {
    Outside,    ///< not over the show grid's cells
    OverGrid,   ///< over the grid's cells, not in a scroll zone
    ScrollUp,   ///< near the grid's top edge (or above it) and the grid can scroll up
    ScrollDown, ///< near the grid's bottom edge (or below it) and the grid can scroll down
};

/// The drag's geometry in the show grid's viewport coordinates. `cellsWidth` is the width
/// of the grid's five columns, `height` its viewport's height.
struct DragGeometry {
    int cellsWidth = 0;
    int height = 0;
    int topRow = 0;
    int maxTopRow = 0;  ///< the furthest the grid can scroll down
    int rowCount = 1;
};

/// The zone of `p`: over the cells when 0 <= x < cellsWidth and 0 <= y < height; within the
/// cells' columns, y < 10 scrolls up while the top row is above 0, y beyond height − 17
/// scrolls down while the top row is below rowCount − 2 (and the grid can still scroll).
DragZone dragZone(QPoint p, const DragGeometry& g);

/// A release at `p` drops onto the grid: within the cells' columns and 1 <= y < height.
bool isDropPoint(QPoint p, const DragGeometry& g);

class ImageBrowser : public QObject {
    Q_OBJECT
public:
    /// Connects itself to the controls; everything in `state` outlives the browser.
    ImageBrowser(BrowserControls controls, BrowserState state, BrowserWindows windows,
                 QObject* parent = nullptr);
    ~ImageBrowser() override;

    static constexpr int AutoScrollWaitMs = 4500;

    /// The folder read runs without the select images dialog while this is set.
    bool skipFolderDialog = false;
    /// A drag from the list towards the show grid is under way.
    bool listDragArmed = false;

    /// The folder last read (absolute), empty before the first read.
    QString currentFolder() const { return mCurrentFolder; }
    /// Whether row's tile (not its placeholder) was shown or handed out since the last read.
    bool isTileMade(int row) const;
    /// How many tiles were made since the browser was created.
    int tilesMade() const;
    /// The list's tiles (tests make them synchronous or point the thumbnails elsewhere).
    ListTiles& listTiles() { return mState.tiles; }
    /// Lists the folder of the folder box without the dialog (the window's first activation).
    void listFolderAtStart();

    /// The popup menu of the list and its "&Find Image..." item.
    QMenu* listPopupMenu;
    QAction* findImageAction;

    // Handlers of the folder box, the list and its menu.
    void chooseImageFolder();
    void commitImageFolder();
    void imageFolderFocusIn();
    void imageFolderFocusOut();
    const QImage* listTileFor(int row, int column);
    void imageListKeyReleased(int key, Qt::KeyboardModifiers modifiers);
    /// A press on the list: `doubleClick` previews (`fromMenu`: View > Image, which keeps the
    /// active row), any other left press arms the drag.
    void imageListPressed(Qt::MouseButton button, bool doubleClick, QPoint pos,
                            bool fromMenu = false);
    void imageListMouseMoved(QPoint pos);
    void imageListReleased(QPoint pos);
    void imageListFocusIn();
    void imageListFocusOut();
    void findImage();

    /// Shows the image at its own size in the preview window; "BLANK" does nothing. A file
    /// that cannot be loaded gives a message instead.
    void previewImage(const QString& path);
    /// View > Image on the list: preview of the active row when the list has files.
    void previewActiveRow();

    /// Waits of the drag's auto-scroll use this clock (tests pass one that runs fast).
    void setTickClock(TickClock& clock) { mClock = &clock; }

signals:
    /// Images of the list were dropped on the grid, whose active cell is the drop's cell.
    void imagesDropped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool readFolder(const QString& text);
    void clearList();
    void showNewList();
    qreal listDevicePixelRatio() const;
    void jumpToRow(int row, bool toTop);
    void moveToSearchName(const QString& name);
    DragGeometry dragGeometry() const;
    QPoint toGridViewport(QPoint listPos) const;
    void autoScroll(int rows);
    void drop(QPoint gridPos);
    bool filterImageFolderEdit(QEvent* event);
    bool filterList(QEvent* event);
    bool filterListViewport(QEvent* event);

    BrowserControls mControls;
    BrowserState mState;
    BrowserWindows mWindows;
    TickClock* mClock;
    QString mCurrentFolder;
    bool mInBoxHandler = false;
};

} // namespace slidora
