#include "editor/shell/mainwindow.h"

#include "editor/shell/aboutdialog.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/editorwindows.h"
#include "editor/shell/help.h"
#include "editor/shell/preferencesdialog.h"
#include "editor/show/countertext.h"
#include "editor/show/slidethumbs.h"
#include "editor/show/tilepainter.h"
#include "imaging/photo.h"
#include "platform/settingsstore.h"
#include "platform/table/tiletable.h"

#include <QAction>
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
constexpr int GridColumns = 5;

QLabel* label(const QString& text, QWidget* buddy, QWidget* parent, QRect geometry) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    l->setGeometry(geometry);
    return l;
}

QToolButton* iconButton(QStyle::StandardPixmap icon, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setAccessibleName(hint); // an icon alone names nothing for a screen reader
    return b;
}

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

QFrame* loweredPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    return panel;
}

const QString ProgramTitle = QStringLiteral("Tolvane Slidora");

/// The main window's client: it lays the controls out again whenever its size changes.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    /// Set once the controls exist.
    std::function<void(QSize)> layOut;
    /// The window opens at its smallest size.
    QSize sizeHint() const override { return minimumSize(); }

protected:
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

MainWindow::MainWindow(SettingsStore& store, QWidget* parent)
    : QMainWindow(parent), mStore(store) {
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
    client->layOut = [this](QSize size) { layOutControls(size); };
    layOutControls(client->minimumSize());
    createMenus();
    mDocument = new ShowDocument(this);
    mSettings = new EditorSettings(mStore, this);
    connectDocument();
    setAcceptDrops(true);
    initialiseShowAndSettings();
    adjustSize();
    // Today's layout is the smallest size; the window grows from there.
    setMinimumSize(sizeHint());
    restorePlacement();
}

QRect MainWindow::firstStartGeometry() const {
    QRect geometry(QPoint(0, 0), minimumSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        geometry.moveTopLeft(screen->availableGeometry().center() - geometry.center());
    return geometry;
}

void MainWindow::restorePlacement() {
    std::optional<WindowPlacement> stored = readWindowPlacement(mStore);
    if (stored) stored = fitWindowPlacement(*stored, availableScreenAreas(), minimumSize());
    // A placement that no longer suits the screens opens the window as on a first start.
    setGeometry(stored ? stored->normal : firstStartGeometry());
    if (stored && stored->maximized) setWindowState(windowState() | Qt::WindowMaximized);
    // Place the client for this size now, not only when the window is first shown.
    layout()->invalidate();
    layout()->activate();
}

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

void MainWindow::createControls(QWidget* client) {
    showPathEdit = new QLineEdit(client);
    showPathEdit->setObjectName("showPathEdit");
    showPathEdit->setMaxLength(255);
    label("S&lidora:", showPathEdit, client, {8, 11, 62, 18});
    openShowButton = iconButton(QStyle::SP_DialogOpenButton, "Open Slide Show file", client);

    imageFolderEdit = new QLineEdit(client);
    imageFolderEdit->setObjectName("imageFolderEdit");
    imageFolderEdit->setMaxLength(255);
    label("&Images:", imageFolderEdit, client, {8, 39, 62, 18});
    chooseFolderButton = iconButton(QStyle::SP_DirOpenIcon, "Select Photos folder", client);

    playButton = new QPushButton("&Play Slidora", client);
    playButton->setToolTip("Play the current Slidora");
    playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));

    imageListPanel = loweredPanel(client);
    imageList = new TileTable(1, ListCellWidth, ListCellHeight, imageListPanel);
    imageList->setObjectName("imageList");
    imageList->setRowSelectionEnabled(true);
    label("&Select Images", imageList, client, {8, 66, 100, 18});
    fileCountLabel = new QLabel(fileCounterText(0), client);

    addSelectedButton = new QPushButton(">", client);
    addSelectedButton->setToolTip("Add selected photo");
    addAllButton = new QPushButton(">>", client);
    addAllButton->setToolTip("Add all photos");
    for (QPushButton* b : {addSelectedButton, addAllButton}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    addSelectedButton->setGeometry(112, 190, 32, 28);
    addAllButton->setGeometry(112, 226, 32, 28);

    showGridPanel = loweredPanel(client);
    showGrid = new TileTable(GridColumns, GridCellWidth, GridCellHeight, showGridPanel);
    showGrid->setObjectName("showGrid");
    showGrid->setRowCount(4); // the empty rows it shows until the first edit
    showGrid->setCellData([this](int row, int column) -> const QImage* {
        const QImage& tile = mDocument->tile(row * GridColumns + column);
        return tile.isNull() ? nullptr : &tile;
    });
    showGrid->setCellPainter(paintBitmapCellOnWhite);
    imageList->setCellPainter(paintBitmapCellOnWhite);
    label("Slidor&a", showGrid, client, {150, 66, 100, 18});
    slideCountLabel = new QLabel(slideCounterText(0), client);

    tilePhoto = new Photo(client);
    tilePhoto->setObjectName("tilePhoto");
    tilePhoto->hide();
    mThumbs = std::make_unique<SlideThumbs>(*tilePhoto);
}

void MainWindow::layOutControls(QSize client) {
    // At the smallest size every control sits where the fixed layout put it. Growing, the
    // path boxes stretch to the right and the buttons beside them keep to the right edge;
    // the image list and the show grid stretch downwards (the grid keeps its five columns
    // and shows more rows) with their counters below them. The rest stays at the top left.
    const int dx = std::max(0, client.width() - ClientWidth);
    const int dy = std::max(0, client.height() - ClientHeight);
    showPathEdit->setGeometry(72, 8, 322 + dx, 22);
    imageFolderEdit->setGeometry(72, 36, 322 + dx, 22);
    openShowButton->setGeometry(398 + dx, 8, 26, 22);
    chooseFolderButton->setGeometry(398 + dx, 36, 26, 22);
    playButton->setGeometry(440 + dx, 8, 140, 50);

    const int listHeight = 4 * ListCellHeight + dy;
    imageListPanel->setGeometry(6, 84, ListCellWidth + 26, listHeight + 8);
    imageList->setGeometry(2, 2, ListCellWidth + 22, listHeight + 4);
    fileCountLabel->setGeometry(8, 384 + dy, 130, 18);

    const int gridWidth = GridColumns * GridCellWidth + 22;
    const int gridHeight = 4 * GridCellHeight + dy;
    showGridPanel->setGeometry(150, 84, gridWidth + 4, gridHeight + 8);
    showGrid->setGeometry(2, 2, gridWidth, gridHeight + 4);
    slideCountLabel->setGeometry(150, 384 + dy, 200, 18);
}

void MainWindow::createMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    newShowAction = item(file, "Create &New Slidora", "Create a new Slideshow file");
    openShowAction = item(file, "&Open Existing Slidora...", "Open an existing file");
    saveAction = item(file, "&Save", "Save current file", QKeySequence::Save);
    saveShowAsAction = item(file, "&Save Slidora...", "Save current file under a new name");
    exportAction = item(file, "Sa&ve Stand-alone Slidora...");
    file->addSeparator();
    printImageAction = item(file, "Print &Image...");
    printShowAction = item(file, "Print Sli&dora...", "Print current file");
    printSetupAction = item(file, "P&rint Setup...", "Change printer setup");
    file->addSeparator();
    exitAction = item(file, "E&xit", "Exit this application");

    QMenu* edit = menuBar()->addMenu("&Edit");
    undoAction = item(edit, "&Undo", "Undo the last change of the show", QKeySequence("Ctrl+Z"));
    redoAction = item(edit, "&Redo", "Redo the change last undone", QKeySequence("Ctrl+Shift+Z"));
    redoAction->setShortcuts({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")});
    edit->addSeparator();
    cutAction = item(edit, "Cu&t", "Delete selected item", QKeySequence("Ctrl+X"));
    copyAction = item(edit, "&Copy", "Copy selected item to clipboard", QKeySequence("Ctrl+C"));
    pasteAction = item(edit, "&Paste", "Paste contents of clipboard", QKeySequence("Ctrl+V"));
    deleteAction = item(edit, "Cle&ar", {}, QKeySequence(Qt::Key_Delete));
    clearAllAction = item(edit, "Cl&ear All");
    selectAllAction = item(edit, "Select A&ll");
    edit->addSeparator();
    propertiesAction = item(edit, "Image Pr&operties...");
    preferencesAction = item(edit, "Slidora P&references...");

    QMenu* view = menuBar()->addMenu("&View");
    viewImageAction = item(view, "&Image");
    viewShowAction = item(view, "Sli&dora");

    QMenu* help = menuBar()->addMenu("&Help");
    helpTopicsAction = item(help, "&Help Topics", "Display the help contents screen",
                       QKeySequence(Qt::Key_F1));
    help->addSeparator();
    aboutAction = item(help, "&About Slidora...", "Show program information");

    for (QMenu* menu : {file, edit, view, help}) menu->setToolTipsVisible(true);
    connect(file, &QMenu::aboutToShow, this, &MainWindow::updateFileMenu);
    connect(edit, &QMenu::aboutToShow, this, &MainWindow::updateEditMenu);
    connect(view, &QMenu::aboutToShow, this, &MainWindow::updateViewMenu);
    for (QMenu* menu : {file, edit, view})
        connect(menu, &QMenu::aboutToHide, this, &MainWindow::reenableCommandItems);

    connect(exitAction, &QAction::triggered, this, &MainWindow::exitEditor);
    connect(helpTopicsAction, &QAction::triggered, this, &MainWindow::showHelpTopics);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    connect(printSetupAction, &QAction::triggered, this, &MainWindow::setUpPrinter);
    connect(preferencesAction, &QAction::triggered, this, &MainWindow::openPreferences);
}

void MainWindow::connectDocument() {
    ShowDocument& document = *mDocument;
    connect(&document, &ShowDocument::modifiedChanged, this, &MainWindow::refreshTitle);
    connect(&document, &ShowDocument::pathChanged, this, &MainWindow::refreshTitle);
    connect(&document, &ShowDocument::slideCountChanged, this, &MainWindow::showSlideCount);
    for (auto changed : {&ShowDocument::slidesReset, &ShowDocument::slidesChanged})
        connect(&document, changed, showGrid, &TileTable::refresh);
    connect(&document, &ShowDocument::slideInserted, showGrid, &TileTable::refresh);
    connect(&document, &ShowDocument::slideRemoved, showGrid, &TileTable::refresh);
    connect(&document, &ShowDocument::slideMoved, showGrid, &TileTable::refresh);
    connect(&document, &ShowDocument::slideChanged, showGrid, &TileTable::refresh);
    connect(&document, &ShowDocument::placeRestored, this, &MainWindow::restoreGridPlace);
    document.setPlaceSource([this] {
        return GridPlace{showGrid->activeRow(), showGrid->activeColumn(), showGrid->topRow(),
                         showGrid->rowCount()};
    });

    QUndoStack& stack = document.undoStack();
    connect(&stack, &QUndoStack::undoTextChanged, this, [this](const QString& text) {
        undoAction->setText(text.isEmpty() ? "&Undo" : "&Undo " + text);
    });
    connect(&stack, &QUndoStack::redoTextChanged, this, [this](const QString& text) {
        redoAction->setText(text.isEmpty() ? "&Redo" : "&Redo " + text);
    });
    connect(undoAction, &QAction::triggered, this, &MainWindow::undoEdit);
    connect(redoAction, &QAction::triggered, this, &MainWindow::redoEdit);
}

void MainWindow::undoEdit() {
    if (focusTarget() == FocusTarget::ShowPathBox) showPathEdit->undo();
    else if (focusTarget() == FocusTarget::ImageFolderBox) imageFolderEdit->undo();
    else mDocument->undo();
}

void MainWindow::redoEdit() {
    if (focusTarget() == FocusTarget::ShowPathBox) showPathEdit->redo();
    else if (focusTarget() == FocusTarget::ImageFolderBox) imageFolderEdit->redo();
    else mDocument->redo();
}

void MainWindow::showSlideCount(int count) {
    slideCountLabel->setText(slideCounterText(count));
    const bool room = count < MaxSlides;
    addSelectedButton->setEnabled(room);
    addAllButton->setEnabled(room);
}

void MainWindow::restoreGridPlace(const GridPlace& place) {
    showGrid->setRowCount(place.rowCount);
    showGrid->setActiveCell(place.activeRow, place.activeColumn);
    showGrid->setTopRow(place.topRow);
    showGrid->refresh();
}

void MainWindow::refreshTitle() {
    const QString document = mDocument->path();
    const QString title = document.isEmpty()
                              ? QString(ProgramTitle)
                              : QFileInfo(document).fileName() + "[*] \u2013 " + ProgramTitle;
    if (windowTitle() != title) setWindowTitle(title);
    // Only a document's title carries the modified mark.
    setWindowModified(!document.isEmpty() && mDocument->isModified());
}

void MainWindow::initialiseShowAndSettings() {
    mSettings->read(defaultFolder());
    mSession.resetAfterClear = true;
    mSettings->update([](Settings& s) {
        enterStartFolders(s, QCoreApplication::applicationDirPath());
    });
    imageFolderEdit->setText(mSettings->value().ImageFolder);
    mListFolderOnActivation = true;
}

int MainWindow::currentPosition() const {
    return showGrid->activeRow() * GridColumns + showGrid->activeColumn();
}

FocusTarget MainWindow::focusTarget() const {
    const QWidget* focused = focusWidget();
    if (focused == showPathEdit) return FocusTarget::ShowPathBox;
    if (focused == imageFolderEdit) return FocusTarget::ImageFolderBox;
    if (focused == imageList) return FocusTarget::ImageList;
    if (focused == showGrid) return FocusTarget::ShowGrid;
    return FocusTarget::Other;
}

MenuState MainWindow::menuState() const {
    MenuState s;
    s.focus = focusTarget();
    s.slideCount = mDocument->slideCount();
    s.currentPosition = currentPosition();
    s.listedFiles = listedFileCount();
    const QLineEdit* box = s.focus == FocusTarget::ShowPathBox ? showPathEdit : imageFolderEdit;
    s.boxTextEmpty = box->text().isEmpty();
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    s.clipboardHasText = clip && clip->hasText();
    s.slideClipboardHasImage = !mSession.slideClipboard.isEmpty();
    s.canUndo = mDocument->canUndo();
    s.canRedo = mDocument->canRedo();
    return s;
}

void MainWindow::updateFileMenu() {
    const MenuEnabling e = computeMenuEnabling(menuState());
    saveShowAsAction->setEnabled(e.save);
    saveAction->setEnabled(e.save);
    exportAction->setEnabled(e.standalone);
    printShowAction->setEnabled(e.printShow);
    printImageAction->setEnabled(e.printImage);
}

void MainWindow::updateEditMenu() {
    const MenuEnabling e = computeMenuEnabling(menuState());
    undoAction->setEnabled(e.undo);
    redoAction->setEnabled(e.redo);
    cutAction->setEnabled(e.cut);
    copyAction->setEnabled(e.copy);
    pasteAction->setEnabled(e.paste);
    deleteAction->setEnabled(e.clear);
    clearAllAction->setEnabled(e.clearAll);
    selectAllAction->setEnabled(e.selectAll);
    propertiesAction->setEnabled(e.properties);
    preferencesAction->setEnabled(e.preferences);
}

void MainWindow::updateViewMenu() {
    const MenuEnabling e = computeMenuEnabling(menuState());
    viewImageAction->setEnabled(e.viewImage);
    viewShowAction->setEnabled(e.viewShow);
}

void MainWindow::reenableCommandItems() {
    // Shortcuts must still reach the commands after a menu closed; each command checks its
    // own conditions, as the enabled state may be out of date by then.
    for (QAction* a : {undoAction, redoAction, cutAction, copyAction, pasteAction, deleteAction, selectAllAction, propertiesAction, viewImageAction})
        a->setEnabled(true);
}

void MainWindow::restoreAndRaise() {
    if (isMinimized()) showNormal();
    else show();
    raise();
    activateWindow();
}

void MainWindow::handOffReceived(const QByteArray& name) {
    emit nameHandedOver(QFile::decodeName(name));
}

namespace {
/// Local files of a drop from outside the editor; empty for anything else.
QStringList droppedFileNames(const QMimeData* mime, const QObject* source) {
    QStringList names;
    if (source || !mime || !mime->hasUrls()) return names;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) names << url.toLocalFile();
    return names;
}
} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFileNames(event->mimeData(), event->source()).isEmpty()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList names = droppedFileNames(event->mimeData(), event->source());
    if (names.isEmpty()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QPoint inGrid = showGrid->mapFrom(this, event->position().toPoint());
    if (showGrid->rect().contains(inGrid)) filesDroppedOnGrid(names);
    else filesDroppedOnWindow(names);
}

void MainWindow::filesDroppedOnWindow(const QStringList& names) { emit filesDropped(names); }

void MainWindow::filesDroppedOnGrid(const QStringList& names) {
    emit filesDropped(names);
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) firstActivation();
    return QMainWindow::event(event);
}

void MainWindow::firstActivation() {
    if (!mListFolderOnActivation) return;
    mListFolderOnActivation = false;
    repaint();
    emit imageFolderListRequested();
}

bool MainWindow::confirmClose() { return !mCloseQuestion || mCloseQuestion(); }

Settings MainWindow::settingsForWriting() const { return mSettings->value(); }

void MainWindow::finishClose() {
    if (mClosed) return;
    mClosed = true;
    imageList->suspendPainting();
    showGrid->suspendPainting();
    writeWindowPlacement(mStore, placementForWriting());
    const SettingsSyncResult written = mSettings->write();
    if (!written.ok) {
        // The next start would silently come back with old folders and choices.
        std::fprintf(stderr, "slidora: the settings could not be saved: %s\n",
                     qPrintable(written.message));
        if (ConfirmDialog* box = ConfirmBox())
            box->showMessage("Error", "The settings could not be saved: " + written.message);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    finishClose();
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::exitEditor() {
    // Cell editing does not exist in these grids; closing asks the close question.
    close();
}

void MainWindow::showHelpTopics() { openHelpTopic(HelpTopicContents); }

void MainWindow::showAbout() {
    if (AboutDialog* about = editorWindows().aboutDialog) about->exec();
}

QPrinter& MainWindow::printer() {
    if (!mPrinter) mPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *mPrinter;
}

void MainWindow::setUpPrinter() {
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

void MainWindow::openPreferences() {
    if (PreferencesDialog* pref = editorWindows().preferencesDialog) pref->openFromMainWindow(*this);
}

} // namespace slidora
