/*
 * Builds the editor's main window and turns its events into signals or calls on the document. The
 * constructor creates the controls, places them, makes the menus and wires both to the document;
 * after that, resizes and tile size choices both end in layOutControls(), which derives positions
 * from the client size and the zoom. Menu items are enabled from a fresh snapshot when their menu
 * opens. Commands the window does not handle itself reach other objects through the actions and
 * control bundles it hands out. Closing passes through one question and then one save of
 * placement, tile size and settings.
 */
#include "editor/shell/mainwindow.h"

#include "editor/document/showgridmodel.h"
#include "editor/document/showrunningtime.h"
#include "editor/listing/folderlisting.h"
#include "editor/shell/aboutdialog.h"
#include "editor/shell/confirmdialog.h"
#include "editor/printing/systempaper.h"
#include "editor/shell/help.h"
#include "editor/shell/recentshows.h"
#include "editor/shell/tilelayout.h"
#include "editor/show/countertext.h"
#include "editor/show/slidethumbs.h"
#include "editor/show/tilepainter.h"
#include "imaging/photo.h"
#include "platform/settingsstore.h"
#include "platform/table/tiletable.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>

namespace slidora {

namespace {

constexpr int ClientWidth = 588;
constexpr int ClientHeight = 414;
constexpr int ListCellWidth = 76, ListCellHeight = 72;
constexpr int GridCellWidth = 76, GridCellHeight = 73;
constexpr int GridColumns = ShowGridModel::Columns;
// Stops the build if the two widths drift apart: layOutControls() counts its growth from this one,
// and fitMinimumToTileSize() the extra width of large tiles.
static_assert(ClientWidth == SmallestClientWidth);

// The buddy gets the focus when the letter after "&" in the text is pressed with Alt. The parent
// owns the label.
QLabel* label(const QString& text, QWidget* buddy, QWidget* parent, QRect geometry) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    l->setGeometry(geometry);
    return l;
}

// The button gets no geometry here, because layOutControls() moves it with the right edge.
QToolButton* iconButton(QStyle::StandardPixmap icon, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setAccessibleName(hint); // an icon alone names nothing for a screen reader
    return b;
}

// An empty hint or shortcut leaves that property unset. The menu owns the action, so the pointers
// kept in mActions need no deleting.
QAction* item(QMenu* menu, const QString& caption, const QString& hint = {},
              const QKeySequence& shortcut = {}) {
    QAction* a = menu->addAction(caption);
    if (!hint.isEmpty()) {
        a->setStatusTip(hint);
        a->setToolTip(hint);
    }
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    return a;
}

// The line width of 2 is why the tables sit at (2, 2) in their panels and are 4 smaller than them
// both ways.
QFrame* loweredPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    return panel;
}

const QString ProgramTitle = QStringLiteral("Tolvane Slidora");
/// "&Redo" would share its key with "Slidora P&references...".
const QString RedoCaption = QStringLiteral("Re&do");

/// The main window's client: it lays the controls out again whenever its size changes.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    /// Set once the controls exist.
    std::function<void(QSize)> layOut;
    /// The window opens at its smallest size.
    QSize sizeHint() const override { return minimumSize(); }

protected:
    // A resize that arrives before layOut is set does nothing, since the controls it would place
    // do not exist yet.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (layOut) layOut(size());
    }
};

QList<QRect> availableScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}

} // namespace

// The window keeps references to the store, document, settings, session and listing, so all five
// must outlive it.
std::unique_ptr<EditorWindow> createEditorWindow(SettingsStore& store, ShowDocument& document,
                                                 EditorSettings& settings,
                                                 const EditorSession& session,
                                                 const FolderListing& listing,
                                                 ShowGridModels grid) {
    return std::make_unique<MainWindow>(store, document, settings, session, listing, grid);
}

// The order of the steps matters. Controls come before menus and connections, which use the
// pointers made earlier, and the smallest size is measured before the stored tile size is read, so
// that it stands for the default Small tiles.
MainWindow::MainWindow(SettingsStore& store, ShowDocument& document, EditorSettings& settings,
                       const EditorSession& session, const FolderListing& listing,
                       ShowGridModels grid, QWidget* parent)
    : EditorWindow(parent), mStore(store), mDocument(document), mSettings(settings),
      mSession(session), mListing(listing), mGridModels(grid) {
    setObjectName("MainWindow");
    setWindowTitle(ProgramTitle);
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    auto* client = new ClientArea(this);
    client->setMinimumSize(ClientWidth, ClientHeight);
    client->resize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    createControls(client);
    // Set only after createControls(), as layOutControls() dereferences the controls.
    client->layOut = [this](QSize size) { layOutControls(size); };
    layOutControls(client->minimumSize());
    createMenus();
    connectWindowItems();
    connectDocument();
    setAcceptDrops(true);
    // Needs the menus in place, because the size hint covers the menu bar as well as the client's
    // minimum size.
    adjustSize();
    // Today's layout is the smallest size; the window grows from there.
    mSmallestSize = sizeHint();
    mTileSize = readTileSize(mStore);
    // TileSize values serve as array indexes here, so they must stay within 0 to 3. setChecked()
    // does not emit triggered, so setTileSize() does not run from this line.
    mTileSizeItems[std::size_t(mTileSize)]->setChecked(true);
    fitMinimumToTileSize();
    restorePlacement();
    // Laid out explicitly because the tile size may differ from the one used above while the
    // client size is unchanged, and then no resize event would follow.
    layOutControls(centralWidget()->size());
}

// Depends on the current minimum size, and so on the tile size. Without a primary screen the
// window stays at (0, 0). For example, a 588 by 440 window on a 1920 by 1040 area has its centre
// at (293, 219) and the area's is at (959, 519), so the top left becomes (666, 300).
QRect MainWindow::firstStartGeometry() const {
    QRect geometry(QPoint(0, 0), minimumSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        geometry.moveTopLeft(screen->availableGeometry().center() - geometry.center());
    return geometry;
}

// Must run after fitMinimumToTileSize(), because both the fitting and the first-start geometry use
// minimumSize().
void MainWindow::restorePlacement() {
    std::optional<WindowPlacement> stored = readWindowPlacement(mStore);
    if (stored) stored = fitWindowPlacement(*stored, availableScreenAreas(), minimumSize());
    // A placement that no longer suits the screens opens the window as on a first start.
    setGeometry(stored ? stored->normal : firstStartGeometry());
    // The normal geometry is set first, so that leaving the maximized state returns the window to
    // it.
    if (stored && stored->maximized) setWindowState(windowState() | Qt::WindowMaximized);
    // Place the client for this size now, not only when the window is first shown.
    layout()->invalidate();
    layout()->activate();
}

// While maximized, geometry() would give the screen-filling size, so normalGeometry() is stored
// beside the flag. A maximized window whose normal geometry equals the first-start one is still
// written, because the flag makes the two placements differ.
std::optional<WindowPlacement> MainWindow::placementForWriting() const {
    const bool maximized = isMaximized();
    const WindowPlacement now{maximized ? normalGeometry() : geometry(), maximized};
    if (now == WindowPlacement{firstStartGeometry(), false}) return std::nullopt;
    return now;
}

MainWindow::~MainWindow() {
    // The command objects filter events of this window's controls. They go first, while this
    // is still a whole main window, not once the controls are being torn down.
    const QList<QObject*> children = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    for (QObject* child : children)
        if (!child->isWidgetType() && !qobject_cast<QLayout*>(child)) delete child;
}

// Creates the controls but sets geometry only for the fixed labels; layOutControls() places the
// rest. FocusTargets comes last, because pathBoxes() and the table references need the finished
// controls.
void MainWindow::createControls(QWidget* client) {
    mShowPathEdit = new QLineEdit(client);
    mShowPathEdit->setObjectName("showPathEdit");
    mShowPathEdit->setMaxLength(255);
    label("S&lidora:", mShowPathEdit, client, {8, 11, 62, 18});
    mOpenShowButton = iconButton(QStyle::SP_DialogOpenButton, "Open Slide Show file", client);

    mImageFolderEdit = new QLineEdit(client);
    mImageFolderEdit->setObjectName("imageFolderEdit");
    mImageFolderEdit->setMaxLength(255);
    label("&Images:", mImageFolderEdit, client, {8, 39, 62, 18});
    mChooseFolderButton = iconButton(QStyle::SP_DirOpenIcon, "Select Photos folder", client);

    mPlayButton = new QPushButton("&Play Slidora", client);
    mPlayButton->setToolTip("Play the current Slidora");
    mPlayButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));

    mImageListPanel = loweredPanel(client);
    mImageList = new TileTable(1, ListCellWidth, ListCellHeight, mImageListPanel);
    mImageList->setObjectName("imageList");
    mImageList->setAccessibleName("Select Images"); // a scroll area does not read its label
    mImageList->setRowSelectionEnabled(true);
    label("&Select Images", mImageList, client, {8, 66, 100, 18});
    mFileCountLabel = new QLabel(client);
    setCounterText(*mFileCountLabel, fileCounterText(0));

    mAddSelectedButton = new QPushButton(">", client);
    mAddSelectedButton->setToolTip("Add selected photo");
    mAddAllButton = new QPushButton(">>", client);
    mAddAllButton->setToolTip("Add all photos");
    for (QPushButton* b : {mAddSelectedButton, mAddAllButton}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }

    mShowGridPanel = loweredPanel(client);
    mShowGrid = new TileTable(GridColumns, GridCellWidth, GridCellHeight, mShowGridPanel);
    mShowGrid->setObjectName("showGrid");
    mShowGrid->setAccessibleName("Slidora");
    // Table and commands share these models: showGridControls() hands out the same cells and
    // selection, so a change made through either is seen by both.
    mShowGrid->setModel(&mGridModels.cells, &mGridModels.selection);
    mShowGrid->setCellPainter(paintBitmapCellOnWhite);
    mImageList->setCellPainter(paintBitmapCellOnWhite);
    mShowGridLabel = label("Slidor&a", mShowGrid, client, {150, 66, 100, 18});
    mSlideCountLabel = new QLabel(client);
    setCounterText(*mSlideCountLabel, slideCounterText(0));
    mRunningTimeLabel = new QLabel(runningTimeText(0), client);
    mRunningTimeLabel->setObjectName("runningTimeLabel");
    mRunningTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    mTilePhoto = new Photo(client);
    mTilePhoto->setObjectName("tilePhoto");
    // A child widget appears together with its parent unless it was hidden explicitly.
    mTilePhoto->hide();
    mThumbs = std::make_unique<SlideThumbs>(*mTilePhoto);
    mFocus = std::make_unique<FocusTargets>(pathBoxes(), *mImageList, *mShowGrid);
}

// Runs on every client resize, after a change of tile size and during construction, so it must
// give the same result when repeated with the same input.
void MainWindow::layOutControls(QSize client) {
    // At the smallest size every control sits where the fixed layout put it. Growing, the
    // path boxes stretch to the right and the buttons beside them keep to the right edge;
    // the image list and the show grid stretch downwards (the grid keeps its five columns
    // and shows more rows) with their counters below them. Larger tiles widen the list and
    // the grid's columns; the rest stays at the top left.
    const int dx = std::max(0, client.width() - ClientWidth);
    const int dy = std::max(0, client.height() - ClientHeight);
    mShowPathEdit->setGeometry(72, 8, 322 + dx, 22);
    mImageFolderEdit->setGeometry(72, 36, 322 + dx, 22);
    mOpenShowButton->setGeometry(398 + dx, 8, 26, 22);
    mChooseFolderButton->setGeometry(398 + dx, 36, 26, 22);
    mPlayButton->setGeometry(440 + dx, 8, 140, 50);

    // The qualifier is needed because the member function tileZoom() hides the free function of
    // the same name.
    const qreal zoom = slidora::tileZoom(mTileSize, client.width());
    const QSize listCell = listCellSize(zoom), gridCell = gridCellSize(zoom);
    mImageList->setCellSize(listCell.width(), listCell.height());
    mShowGrid->setCellSize(gridCell.width(), gridCell.height());
    const TileColumns columns = tileColumns(zoom);

    // Counts four rows of unscaled cells, so larger tiles show fewer rows instead of making the
    // table taller. With dy 0 this is 288, and the panel of 296 runs from 84 to 380, just above
    // the counter at 384.
    const int listHeight = 4 * ListCellHeight + dy;
    mImageListPanel->setGeometry(columns.listPanelLeft, 84, columns.listPanelWidth, listHeight + 8);
    mImageList->setGeometry(2, 2, columns.listPanelWidth - 4, listHeight + 4);
    mFileCountLabel->setGeometry(8, 384 + dy, 130, 18);
    mAddSelectedButton->setGeometry(columns.addButtonsLeft, 190, 32, 28);
    mAddAllButton->setGeometry(columns.addButtonsLeft, 226, 32, 28);

    // Four rows of 73 make 292 and a panel of 300, which ends exactly at 384, where the counters
    // begin.
    const int gridHeight = 4 * GridCellHeight + dy;
    // Only the position changes; the label keeps the size it got in createControls().
    mShowGridLabel->move(columns.gridPanelLeft, 66);
    mShowGridPanel->setGeometry(columns.gridPanelLeft, 84, columns.gridPanelWidth, gridHeight + 8);
    mShowGrid->setGeometry(2, 2, columns.gridPanelWidth - 4, gridHeight + 4);
    mSlideCountLabel->setGeometry(columns.gridPanelLeft, 384 + dy, 200, 18);
    // Right-aligned under the grid's right edge, clear of the counter's text.
    mRunningTimeLabel->setGeometry(columns.gridPanelLeft + columns.gridPanelWidth - 200, 384 + dy,
                                   200, 18);
    // Emitted only when the zoom really changes, not on every resize. The member is set first and
    // the tables already have their new cell sizes, so a receiver that calls tileZoom() or looks
    // at the tables sees the new state.
    if (zoom != mTileZoom) {
        mTileZoom = zoom;
        emit tileZoomChanged(zoom);
    }
}

// Only creates the items. connectWindowItems() connects those the window handles itself, and
// others get at the rest through actions().
void MainWindow::createMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    mActions.newShow = item(file, "Create &New Slidora", "Create a new Slideshow file");
    mActions.openShow = item(file, "&Open Existing Slidora...", "Open an existing file");
    // Items beyond the original menus take letters no other item of their menu uses.
    mActions.save = item(file, "S&ave", "Save current file", QKeySequence::Save);
    mActions.saveShowAs = item(file, "&Save Slidora...", "Save current file under a new name");
    mActions.exportShow = item(file, "Sa&ve Stand-alone Slidora...");
    mActions.showSettings =
        item(file, "Show Se&ttings...", "Set the show's transitions and pan-and-zoom");
    file->addSeparator();
    mActions.printImage = item(file, "Print &Image...");
    mActions.printShow = item(file, "Print Sli&dora...", "Print current file");
    mActions.printSetup = item(file, "P&rint Setup...", "Change printer setup");
    file->addSeparator();
    createRecentShowItems(file);
    mActions.exit = item(file, "E&xit", "Exit this application");

    QMenu* edit = menuBar()->addMenu("&Edit");
    mActions.undo = item(edit, "&Undo", "Undo the last change of the show", QKeySequence("Ctrl+Z"));
    mActions.redo =
        item(edit, RedoCaption, "Redo the change last undone", QKeySequence("Ctrl+Shift+Z"));
    // Replaces the single shortcut given to item(). The first one in the list is the primary one,
    // which the menu displays.
    mActions.redo->setShortcuts({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")});
    edit->addSeparator();
    mActions.cut = item(edit, "Cu&t", "Delete selected item", QKeySequence("Ctrl+X"));
    mActions.copy = item(edit, "&Copy", "Copy selected item to clipboard", QKeySequence("Ctrl+C"));
    mActions.paste = item(edit, "&Paste", "Paste contents of clipboard", QKeySequence("Ctrl+V"));
    mActions.clear = item(edit, "Cle&ar", {}, QKeySequence(Qt::Key_Delete));
    mActions.clearAll = item(edit, "Cl&ear All");
    mActions.selectAll = item(edit, "Select A&ll");
    edit->addSeparator();
    mActions.properties = item(edit, "Image Pr&operties...");
    mActions.preferences = item(edit, "Slidora P&references...");

    QMenu* view = menuBar()->addMenu("&View");
    mActions.viewImage = item(view, "&Image");
    mActions.viewShow = item(view, "Sli&dora");
    view->addSeparator();
    createTileSizeItems(view->addMenu("Tile Si&ze"));

    QMenu* help = menuBar()->addMenu("&Help");
    mActions.helpTopics =
        item(help, "&Help Topics", "Display the help contents screen", QKeySequence(Qt::Key_F1));
    help->addSeparator();
    mActions.about = item(help, "&About Slidora...", "Show program information");

    // Qt menus do not show the tool tips of their actions unless told to.
    for (QMenu* menu : {file, edit, view, help}) menu->setToolTipsVisible(true);
    // The enabled state is worked out at the moment a menu opens, so changes of focus, selection
    // or clipboard need not be followed in between.
    connect(file, &QMenu::aboutToShow, this, &MainWindow::updateFileMenu);
    connect(edit, &QMenu::aboutToShow, this, &MainWindow::updateEditMenu);
    connect(view, &QMenu::aboutToShow, this, &MainWindow::updateViewMenu);
    for (QMenu* menu : {file, edit, view})
        connect(menu, &QMenu::aboutToHide, this, &MainWindow::reenableCommandItems);
}

// The group is exclusive, so checking one item unchecks the others. Small starts out checked
// because mTileSize still has its initial value; the constructor moves the mark once the stored
// size is read.
void MainWindow::createTileSizeItems(QMenu* sizes) {
    auto* group = new QActionGroup(this);
    const std::pair<TileSize, QString> choices[] = {{TileSize::Small, "&Small"},
                                                    {TileSize::Medium, "&Medium"},
                                                    {TileSize::Large, "&Large"},
                                                    {TileSize::FitToWindow, "&Fit to Window"}};
    for (const auto& choice : choices) {
        const TileSize size = choice.first;
        QAction* a = group->addAction(choice.second);
        a->setCheckable(true);
        a->setChecked(size == mTileSize);
        connect(a, &QAction::triggered, this, [this, size] { setTileSize(size); });
        sizes->addAction(a);
        mTileSizeItems[std::size_t(size)] = a;
    }
}

// The minimum is updated before the width is compared with it, and the layout comes last so that
// it sees the final width.
void MainWindow::setTileSize(TileSize size) {
    mTileSize = size;
    mTileSizeItems[std::size_t(size)]->setChecked(true);
    fitMinimumToTileSize();
    // A maximized or full-screen window keeps the size the screen gives it. Otherwise only the
    // width grows; choosing smaller tiles does not shrink the window.
    if (!isMaximized() && !isFullScreen() && width() < minimumWidth())
        resize(minimumWidth(), height());
    // If the width did not change, no resize event comes, and the new tile size would not show
    // without this call.
    layOutControls(centralWidget()->size());
}

void MainWindow::fitMinimumToTileSize() {
    // A fixed size wider than the smallest window widens it; Fit to Window takes the width
    // there is.
    const int needed =
        mTileSize == TileSize::FitToWindow
            ? ClientWidth
            : std::max(ClientWidth, tileColumns(slidora::tileZoom(mTileSize, 0)).neededWidth());
    setMinimumSize(mSmallestSize + QSize(needed - ClientWidth, 0));
}

// Makes a fixed set of hidden items that setRecentShows() fills later, which keeps their place
// between the two separators. The closing separator is hidden too, as it would otherwise follow
// the one before it directly.
void MainWindow::createRecentShowItems(QMenu* file) {
    for (int n = 1; n <= RecentShows::MaxShows; ++n) {
        QAction* a = file->addAction(QString());
        a->setVisible(false);
        // The path is read from the action when it is chosen, so one connection stays right
        // however often the list is refilled.
        connect(a, &QAction::triggered, this, [this, a] { emit recentShowChosen(a->data().toString()); });
        mRecentShowItems << a;
    }
    mRecentShowsEnd = file->addSeparator();
    mRecentShowsEnd->setVisible(false);
}

// Rewrites every item. With two paths the first two items show, numbered 1 and 2, and the others
// are hidden and lose their old path. Paths beyond the number of items are ignored.
void MainWindow::setRecentShows(const QStringList& paths) {
    for (int i = 0; i < mRecentShowItems.size(); ++i) {
        QAction* a = mRecentShowItems[i];
        const bool used = i < paths.size();
        a->setVisible(used);
        a->setData(used ? paths[i] : QString());
        a->setText(used ? recentShowCaption(i + 1, paths[i]) : QString());
        a->setStatusTip(used ? paths[i] : QString());
        a->setToolTip(used ? paths[i] : QString());
    }
    mRecentShowsEnd->setVisible(!paths.isEmpty());
}

// Needs the actions from createMenus(). Exit goes through close(), so it meets the same question
// and saving in closeEvent() as the window's close button.
void MainWindow::connectWindowItems() {
    // Cell editing does not exist in these grids; closing asks the close question.
    connect(mActions.exit, &QAction::triggered, this, &MainWindow::close);
    connect(mActions.helpTopics, &QAction::triggered, this,
            [] { openHelpTopic(HelpTopicContents); });
    connect(mActions.printSetup, &QAction::triggered, this, &MainWindow::setUpPrinter);
    connect(mActions.undo, &QAction::triggered, this, &MainWindow::undoEdit);
    connect(mActions.redo, &QAction::triggered, this, &MainWindow::redoEdit);
}

void MainWindow::connectDocument() {
    ShowDocument& document = mDocument;
    connect(&document, &ShowDocument::modifiedChanged, this, &MainWindow::refreshTitle);
    connect(&document, &ShowDocument::pathChanged, this, &MainWindow::refreshTitle);
    // The braced list needs both signals to have the same member pointer type, so a signal with
    // other arguments needs a connect of its own.
    for (auto changed : {&ShowDocument::slidesReset, &ShowDocument::slidesChanged})
        connect(&document, changed, mShowGrid, &TileTable::refresh);
    connect(&document, &ShowDocument::slideInserted, mShowGrid, &TileTable::refresh);
    connect(&document, &ShowDocument::slideRemoved, mShowGrid, &TileTable::refresh);
    connect(&document, &ShowDocument::slideMoved, mShowGrid, &TileTable::refresh);
    connect(&document, &ShowDocument::slideChanged, mShowGrid, &TileTable::refresh);
    connect(&document, &ShowDocument::placeRestored, this, &MainWindow::restoreGridPlace);
    // The counterpart of restoreGridPlace(): the document asks for the grid's place through this
    // function and gives one back with placeRestored. The four values must keep the order of
    // GridPlace.
    document.setPlaceSource([this] {
        return GridPlace{mShowGrid->activeRow(), mShowGrid->activeColumn(), mShowGrid->topRow(),
                         mShowGrid->rowCount()};
    });

    QUndoStack& stack = document.undoStack();
    // A step named "Move slide" turns the caption into "&Undo Move slide"; an empty text, when
    // there is nothing to undo, brings back the plain caption.
    connect(&stack, &QUndoStack::undoTextChanged, this, [this](const QString& text) {
        mActions.undo->setText(text.isEmpty() ? "&Undo" : "&Undo " + text);
    });
    connect(&stack, &QUndoStack::redoTextChanged, this, [this](const QString& text) {
        mActions.redo->setText(text.isEmpty() ? RedoCaption : RedoCaption + ' ' + text);
    });
}

// A path box with the focus undoes its own typing, and the show is left alone. redoEdit() chooses
// the same way, so the two always act on the same history for the same focus.
void MainWindow::undoEdit() {
    if (QLineEdit* box = mFocus->focusedPathBox())
        box->undo();
    else
        mDocument.undo();
}

void MainWindow::redoEdit() {
    if (QLineEdit* box = mFocus->focusedPathBox())
        box->redo();
    else
        mDocument.redo();
}

void MainWindow::restoreGridPlace(const GridPlace& place) {
    // The row count goes first, because the active cell and the top row may lie in rows the grid
    // does not have at the moment.
    mGridModels.cells.setRowCount(place.rowCount);
    mShowGrid->setActiveCell(place.activeRow, place.activeColumn);
    mShowGrid->setTopRow(place.topRow);
    mShowGrid->refresh();
}

// Qt replaces "[*]" with its modified mark, or with nothing while the window counts as unmodified.
// For a path ending in "holiday.show" the title is "holiday.show[*] – Tolvane Slidora"; without a
// path it is the program title alone.
void MainWindow::refreshTitle() {
    const QString document = mDocument.path();
    const QString title = document.isEmpty()
                              ? QString(ProgramTitle)
                              : QFileInfo(document).fileName() + "[*] \u2013 " + ProgramTitle;
    // A change of the modified state arrives here too and usually leaves the title text as it was.
    // The title still goes before setWindowModified(), which expects the placeholder to be there.
    if (windowTitle() != title) setWindowTitle(title);
    // Only a document's title carries the modified mark.
    setWindowModified(!document.isEmpty() && mDocument.isModified());
}

// The bundle refers to the window's own widgets, which cannot be copied, so it must not be used
// after the window is gone.
PathBoxes MainWindow::pathBoxes() const {
    return {*mShowPathEdit, *mOpenShowButton, *mImageFolderEdit, *mChooseFolderButton};
}

ImageListControls MainWindow::imageListControls() const {
    return {*mImageListPanel, *mImageList, *mFileCountLabel};
}

ShowGridControls MainWindow::showGridControls() const {
    return {*mShowGridPanel,   *mShowGrid,          mGridModels.cells, mGridModels.selection,
            *mSlideCountLabel, *mAddSelectedButton, *mAddAllButton};
}

// Gathers everything computeMenuEnabling() decides from in one snapshot, taken anew for each menu
// that opens.
MenuState MainWindow::menuState() const {
    MenuState s;
    s.focus = mFocus->current();
    s.slideCount = mDocument.slideCount();
    s.currentPosition = activeGridPosition(mGridModels.selection);
    s.listedFiles = mListing.count();
    // Any focus other than the show path box reads the image folder box, even when neither has the
    // focus, so boxTextEmpty has to be read together with focus.
    const QLineEdit* box = s.focus == FocusTarget::ShowPathBox ? mShowPathEdit : mImageFolderEdit;
    s.boxTextEmpty = box->text().isEmpty();
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    // The clipboard may return no data object at all, which counts as having no text.
    s.clipboardHasText = clip && clip->hasText();
    s.slideClipboardHasImage = !mSession.slideClipboard.isEmpty();
    s.canUndo = mDocument.canUndo();
    s.canRedo = mDocument.canRedo();
    return s;
}

void MainWindow::updateFileMenu() {
    const MenuEnabling e = computeMenuEnabling(menuState());
    mActions.saveShowAs->setEnabled(e.save);
    mActions.save->setEnabled(e.save);
    mActions.exportShow->setEnabled(e.standalone);
    mActions.printShow->setEnabled(e.printShow);
    mActions.printImage->setEnabled(e.printImage);
}

void MainWindow::updateEditMenu() {
    const MenuEnabling e = computeMenuEnabling(menuState());
    mActions.undo->setEnabled(e.undo);
    mActions.redo->setEnabled(e.redo);
    mActions.cut->setEnabled(e.cut);
    mActions.copy->setEnabled(e.copy);
    mActions.paste->setEnabled(e.paste);
    mActions.clear->setEnabled(e.clear);
    mActions.clearAll->setEnabled(e.clearAll);
    mActions.selectAll->setEnabled(e.selectAll);
    mActions.properties->setEnabled(e.properties);
    mActions.preferences->setEnabled(e.preferences);
}

void MainWindow::updateViewMenu() {
    const MenuEnabling e = computeMenuEnabling(menuState());
    mActions.viewImage->setEnabled(e.viewImage);
    mActions.viewShow->setEnabled(e.viewShow);
}

// Qt ignores the shortcut of a disabled action. If Paste was greyed out when the Edit menu opened,
// Ctrl+V would stay dead after a later copy until the menu was opened again.
void MainWindow::reenableCommandItems() {
    // Shortcuts must still reach the commands after a menu closed; each command checks its
    // own conditions, as the enabled state may be out of date by then.
    for (QAction* a : {mActions.undo, mActions.redo, mActions.cut, mActions.copy, mActions.paste,
                       mActions.clear, mActions.selectAll, mActions.properties, mActions.viewImage})
        a->setEnabled(true);
}

void MainWindow::restoreAndRaise() {
    // show() alone leaves a minimized window minimized, while showNormal() on a window that is not
    // minimized would end its maximized state.
    if (isMinimized()) showNormal();
    else show();
    raise();
    activateWindow();
}

void MainWindow::handOffReceived(const QByteArray& name) {
    // The payload is a file name in the system's own encoding, so QFile does the conversion.
    emit nameHandedOver(QFile::decodeName(name));
}

namespace {
/// Local files of a drop from outside the editor; empty for anything else.
QStringList droppedFileNames(const QMimeData* mime, const QObject* source) {
    QStringList names;
    // A source object is set only when the drag began inside this program, so the editor's own
    // drags are turned away here.
    if (source || !mime || !mime->hasUrls()) return names;
    // Addresses that are not local files are skipped one by one, so a mixed drop still yields its
    // files.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) names << url.toLocalFile();
    return names;
}
} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Returning without accepting refuses the drag, and Qt then sends this window no move or drop
    // events for it.
    if (droppedFileNames(event->mimeData(), event->source()).isEmpty()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Runs only for a drag that dragEnterEvent() accepted, so the data is not examined again.
void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList names = droppedFileNames(event->mimeData(), event->source());
    if (names.isEmpty()) return;
    // Copy is reported whatever the source proposed, because after a move the source may delete
    // its files.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit filesDropped(names);
}

// Activation comes again each time the user returns to the window, and firstActivation() reacts
// only to the first. The event still goes on to the base class.
bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) firstActivation();
    return EditorWindow::event(event);
}

void MainWindow::firstActivation() {
    if (!mListFolderOnActivation) return;
    // Cleared before the signal, so that an activation during the listing, such as after a message
    // box, does not start a second one.
    mListFolderOnActivation = false;
    // Paints at once, so the window's content is on screen before the listing begins.
    repaint();
    emit imageFolderListRequested();
}

// The flag is set before any work, so a second call, even one made while the message below is
// open, returns at once. A failed save is reported but does not keep the window open.
void MainWindow::finishClose() {
    if (mClosed) return;
    mClosed = true;
    mImageList->suspendPainting();
    mShowGrid->suspendPainting();
    writeWindowPlacement(mStore, placementForWriting());
    writeTileSize(mStore, mTileSize);
    const SettingsSyncResult written = mSettings.write();
    if (!written.ok) {
        // The next start would silently come back with old folders and choices.
        std::fprintf(stderr, "slidora: the settings could not be saved: %s\n",
                     qPrintable(written.message));
        // Without a box the message on the error stream is the only report.
        if (ConfirmDialog* box = confirmBox())
            box->showMessage("Error", "The settings could not be saved: " + written.message);
    }
}

// With no question set the window closes unasked. A refusal must come before finishClose(), which
// suspends painting and cannot run a second time.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (mCloseQuestion && !mCloseQuestion()) {
        event->ignore();
        return;
    }
    finishClose();
    event->accept();
    QCoreApplication::quit();
}

// Made on first use and then kept, so choices from Print Setup hold for later printing. The
// reference is valid as long as the window.
QPrinter& MainWindow::printer() {
    if (!mPrinter) mPrinter = newEditorPrinter();
    return *mPrinter;
}

void MainWindow::setUpPrinter() {
    QPageSetupDialog dialog(&printer(), this);
    // The result is not needed: the dialog writes accepted choices into the printer itself, and
    // cancelling leaves it as it was.
    dialog.exec();
}

} // namespace slidora
