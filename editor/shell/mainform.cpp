/*
 * Builds the editor's fixed-size main window and routes its menus, buttons, drops and closing to
 * the code that does the work. The constructor lays out the controls, then the menus, then the
 * command object that is wired to both, and then reads the settings into AppSettings. Show and
 * AppSettings are the shared state: the grid takes its tiles from Show, menu enabling is computed
 * from it when a menu opens, and closing first settles unsaved changes and then writes AppSettings
 * back. The first activation, not the constructor, asks for the image folder to be listed.
 */
#include "editor/shell/mainform.h"

#include "editor/shell/aboutbox.h"
#include "editor/shell/addbyname.h"
#include "editor/shell/confirmbox.h"
#include "editor/shell/editorwindows.h"
#include "editor/shell/help.h"
#include "editor/shell/preffrm.h"
#include "editor/show/showfilecommands.h"
#include "editor/show/slidethumbs.h"
#include "editor/show/tilepainter.h"
#include "imaging/photo.h"
#include "platform/settingsstore.h"
#include "platform/table/ovctable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

namespace slidora {

namespace {

// Pixel sizes behind the fixed layout. Panel6 starts at 84 and is 4 * 72 + 8 = 296 high, so it
// ends at 380; the grid panel ends at 84 + 300 = 384, where the two counter labels begin. A larger
// cell height means moving those labels and growing the client area.
constexpr int ClientWidth = 588;
constexpr int ClientHeight = 414;
constexpr int ListCellWidth = 76, ListCellHeight = 72;
constexpr int GridCellWidth = 76, GridCellHeight = 73;
// Also the factor between slide index and grid cell, in both the cell data and currentPosition;
// the two must agree.
constexpr int GridColumns = 5;

// The buddy turns the caption's ampersand letter into a focus key: Alt+L for "S&lidora:" moves to
// Edit2.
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

QFrame* loweredPanel(QWidget* parent, QRect geometry) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(2);
    panel->setGeometry(geometry);
    return panel;
}

} // namespace

// For example, "Files: " with 12 gives 7 + 2 + 24 = 33 characters.
QString counterText(const QString& caption, int count) {
    return caption + QString::number(count) + QString(24, ' ');
}

TMainFormslidora::TMainFormslidora(SettingsStore& store, QWidget* parent)
    : QMainWindow(parent), mStore(store) {
    setObjectName("TMainFormslidora");
    setWindowTitle("Tolvane Slidora");
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* client = new QWidget(this);
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    // The order matters from here: connectShowCommands needs the actions, BitBtn4 and
    // mShowCommands, and FormCreate writes into Edit1. The control and action pointers hold no
    // valid value until these calls set them.
    createControls(client);
    createMenus();
    mDefaultDialogs = std::make_unique<QtShowFileDialogs>();
    mShowCommands = new ShowFileCommands(*this, *mDefaultDialogs);
    connectShowCommands();
    setAcceptDrops(true);
    FormCreate();
    adjustSize();
    // Taken after the menus exist, so the hint counts the menu bar above the 588 by 414 client
    // area.
    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainFormslidora::~TMainFormslidora() {
    // The command objects filter events of this window's controls. They go first, while this
    // is still a whole main window, not once the controls are being torn down.
    const QList<QObject*> children = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    // The default dialogs outlive the commands deleted here, since members are destroyed only
    // after this body. Widgets and the layout are left to the base classes.
    for (QObject* child : children)
        if (!child->isWidgetType() && !qobject_cast<QLayout*>(child)) delete child;
}

void TMainFormslidora::createControls(QWidget* client) {
    Edit2 = new QLineEdit(client);
    Edit2->setObjectName("Edit2");
    Edit2->setMaxLength(255);
    Edit2->setGeometry(72, 8, 322, 22);
    label("S&lidora:", Edit2, client, {8, 11, 62, 18});
    BitBtn4 = iconButton(QStyle::SP_DialogOpenButton, "Open Slide Show file", client);
    BitBtn4->setGeometry(398, 8, 26, 22);

    Edit1 = new QLineEdit(client);
    Edit1->setObjectName("Edit1");
    Edit1->setMaxLength(255);
    Edit1->setGeometry(72, 36, 322, 22);
    label("&Images:", Edit1, client, {8, 39, 62, 18});
    BitBtn5 = iconButton(QStyle::SP_DirOpenIcon, "Select Photos folder", client);
    BitBtn5->setGeometry(398, 36, 26, 22);

    BitBtn2 = new QPushButton("&Play Slidora", client);
    BitBtn2->setToolTip("Play the current Slidora");
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    BitBtn2->setGeometry(440, 8, 140, 50);

    Panel6 = loweredPanel(client, {6, 84, ListCellWidth + 26, 4 * ListCellHeight + 8});
    OvcTable1 = new OvcTable(1, ListCellWidth, ListCellHeight, Panel6);
    OvcTable1->setObjectName("OvcTable1");
    OvcTable1->setRowSelectionEnabled(true);
    // The table sits 2 pixels inside the panel's sunken frame, so it is 4 smaller each way: 98 by
    // 292 in a panel of 102 by 296.
    OvcTable1->setGeometry(2, 2, ListCellWidth + 22, 4 * ListCellHeight + 4);
    label("&Select Images", OvcTable1, client, {8, 66, 100, 18});
    Label6 = new QLabel(counterText("Files: ", 0), client);
    Label6->setGeometry(8, 384, 130, 18);

    BitBtn1 = new QPushButton(">", client);
    BitBtn1->setToolTip("Add selected photo");
    BitBtn3 = new QPushButton(">>", client);
    BitBtn3->setToolTip("Add all photos");
    for (QPushButton* b : {BitBtn1, BitBtn3}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    BitBtn1->setGeometry(112, 190, 32, 28);
    BitBtn3->setGeometry(112, 226, 32, 28);

    const int gridWidth = GridColumns * GridCellWidth + 22;
    Panel7 = loweredPanel(client, {150, 84, gridWidth + 4, 4 * GridCellHeight + 8});
    OvcTable2 = new OvcTable(GridColumns, GridCellWidth, GridCellHeight, Panel7);
    OvcTable2->setObjectName("OvcTable2");
    OvcTable2->setRowCount(4); // the empty rows it shows until the first edit
    OvcTable2->setGeometry(2, 2, gridWidth, 4 * GridCellHeight + 4);
    OvcTable2->setCellData([this](int row, int column) -> const QImage* {
        // Cells run row by row: row 1, column 2 is slide 1 * 5 + 2 = 7. A null image is handed on
        // as a null pointer.
        const QImage& tile = Show.thumb(row * GridColumns + column);
        return tile.isNull() ? nullptr : &tile;
    });
    OvcTable2->setCellPainter(paintBitmapCellOnWhite);
    OvcTable1->setCellPainter(paintBitmapCellOnWhite);
    label("Slidor&a", OvcTable2, client, {150, 66, 100, 18});
    Label7 = new QLabel(counterText("Images: ", 0), client);
    Label7->setGeometry(150, 384, 200, 18);

    Photo1 = new Photo(client);
    Photo1->setObjectName("Photo1");
    Photo1->hide();
    // SlideThumbs works through Photo1, so the control is made first. As a member, mThumbs is
    // destroyed before the child widgets, Photo1 among them.
    mThumbs = std::make_unique<SlideThumbs>(*Photo1);
}

ShowGridView TMainFormslidora::gridView() { return {Show, *OvcTable2, *Label7, this}; }

void TMainFormslidora::createMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    New1 = item(file, "Create &New Slidora", "Create a new Slideshow file");
    Open1 = item(file, "&Open Existing Slidora...", "Open an existing file");
    Save1 = item(file, "&Save Slidora...", "Save current file under a new name");
    SaveStandalone1 = item(file, "Sa&ve Stand-alone Slidora...");
    file->addSeparator();
    PrintImage1 = item(file, "Print &Image...");
    PrintShow1 = item(file, "Print Sli&dora...", "Print current file");
    PrintSetup1 = item(file, "P&rint Setup...", "Change printer setup");
    file->addSeparator();
    Exit1 = item(file, "E&xit", "Exit this application");

    QMenu* edit = menuBar()->addMenu("&Edit");
    Cut1 = item(edit, "Cu&t", "Delete selected item", QKeySequence("Ctrl+X"));
    Copy1 = item(edit, "&Copy", "Copy selected item to clipboard", QKeySequence("Ctrl+C"));
    Paste1 = item(edit, "&Paste", "Paste contents of clipboard", QKeySequence("Ctrl+V"));
    Clear1 = item(edit, "Cle&ar", {}, QKeySequence(Qt::Key_Delete));
    ClearAll1 = item(edit, "Cl&ear All");
    SelectAll1 = item(edit, "Select A&ll");
    edit->addSeparator();
    Properties1 = item(edit, "Image Pr&operties...");
    Preferences1 = item(edit, "Slidora P&references...");

    QMenu* view = menuBar()->addMenu("&View");
    Image1 = item(view, "&Image");
    Slideshow1 = item(view, "Sli&dora");

    QMenu* help = menuBar()->addMenu("&Help");
    HelpTopics1 = item(help, "&Help Topics", "Display the help contents screen",
                       QKeySequence(Qt::Key_F1));
    help->addSeparator();
    About1 = item(help, "&About Slidora...", "Show program information");

    for (QMenu* menu : {file, edit, view, help}) menu->setToolTipsVisible(true);
    // Enabling is worked out afresh each time one of these menus opens, so no command has to
    // update the items when the show, the focus or the clipboard changes.
    connect(file, &QMenu::aboutToShow, this, &TMainFormslidora::updateFileMenu);
    connect(edit, &QMenu::aboutToShow, this, &TMainFormslidora::updateEditMenu);
    connect(view, &QMenu::aboutToShow, this, &TMainFormslidora::updateViewMenu);
    for (QMenu* menu : {file, edit, view})
        connect(menu, &QMenu::aboutToHide, this, &TMainFormslidora::reenableCommandItems);

    connect(Exit1, &QAction::triggered, this, &TMainFormslidora::Exit1Click);
    connect(HelpTopics1, &QAction::triggered, this, &TMainFormslidora::HelpTopics1Click);
    connect(About1, &QAction::triggered, this, &TMainFormslidora::About1Click);
    connect(PrintSetup1, &QAction::triggered, this, &TMainFormslidora::PrintSetup1Click);
    connect(Preferences1, &QAction::triggered, this, &TMainFormslidora::Preferences1Click);
}

// Needs mShowCommands, which does not exist yet when createMenus runs. Clear All and New are the
// same command, as are the Open item and its button.
void TMainFormslidora::connectShowCommands() {
    connect(New1, &QAction::triggered, mShowCommands, &ShowFileCommands::New);
    connect(ClearAll1, &QAction::triggered, mShowCommands, &ShowFileCommands::New);
    connect(Open1, &QAction::triggered, mShowCommands, &ShowFileCommands::Open);
    connect(BitBtn4, &QToolButton::clicked, mShowCommands, &ShowFileCommands::Open);
    connect(Save1, &QAction::triggered, mShowCommands, &ShowFileCommands::SaveShowFile);
}

void TMainFormslidora::setShowFileDialogs(ShowFileDialogs* dialogs) {
    mShowCommands->setDialogs(dialogs ? *dialogs : *mDefaultDialogs);
}

void TMainFormslidora::FormCreate() {
    AppSettings = readSettings(mStore, defaultFolder());
    Show.ShowModified = false;
    Show.ResetAfterClear = true;
    enterStartFolders(AppSettings, QCoreApplication::applicationDirPath());
    Edit1->setText(AppSettings.ImageFolder);
    Show.SlideCount = 0;
    mListFolderOnActivation = true;
}

// Row 2, column 3 gives 2 * 5 + 3 = 13. Nothing here limits the result to the number of slides;
// menuState passes SlideCount alongside it.
int TMainFormslidora::currentPosition() const {
    return OvcTable2->activeRow() * GridColumns + OvcTable2->activeColumn();
}

// focusWidget keeps naming the window's last focused child while a menu is open, so the Edit menu
// still knows where its commands apply.
FocusTarget TMainFormslidora::focusTarget() const {
    const QWidget* focused = focusWidget();
    if (focused == Edit2) return FocusTarget::ShowPathBox;
    if (focused == Edit1) return FocusTarget::ImageFolderBox;
    if (focused == OvcTable1) return FocusTarget::ImageList;
    if (focused == OvcTable2) return FocusTarget::ShowGrid;
    return FocusTarget::Other;
}

MenuState TMainFormslidora::menuState() const {
    MenuState s;
    s.focus = focusTarget();
    s.slideCount = Show.SlideCount;
    s.currentPosition = currentPosition();
    s.listedFiles = listedFileCount();
    // Edit1's text is used for every focus but Edit2, so boxTextEmpty describes the focused
    // control only when that is one of the two boxes.
    const QLineEdit* box = s.focus == FocusTarget::ShowPathBox ? Edit2 : Edit1;
    s.boxTextEmpty = box->text().isEmpty();
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    s.clipboardHasText = clip && clip->hasText();
    s.slideClipboardHasImage = !Show.SlideClipboard.isEmpty();
    return s;
}

void TMainFormslidora::updateFileMenu() {
    const MenuEnabling e = computeMenuEnabling(menuState());
    Save1->setEnabled(e.save);
    SaveStandalone1->setEnabled(e.standalone);
    PrintShow1->setEnabled(e.printShow);
    PrintImage1->setEnabled(e.printImage);
}

void TMainFormslidora::updateEditMenu() {
    const MenuEnabling e = computeMenuEnabling(menuState());
    Cut1->setEnabled(e.cut);
    Copy1->setEnabled(e.copy);
    Paste1->setEnabled(e.paste);
    Clear1->setEnabled(e.clear);
    ClearAll1->setEnabled(e.clearAll);
    SelectAll1->setEnabled(e.selectAll);
    Properties1->setEnabled(e.properties);
    Preferences1->setEnabled(e.preferences);
}

void TMainFormslidora::updateViewMenu() {
    const MenuEnabling e = computeMenuEnabling(menuState());
    Image1->setEnabled(e.viewImage);
    Slideshow1->setEnabled(e.viewShow);
}

// Items not listed, such as Save1 and ClearAll1, keep the state from the last opening until their
// menu opens again.
void TMainFormslidora::reenableCommandItems() {
    // Shortcuts must still reach the commands after a menu closed; each command checks its
    // own conditions, as the enabled state may be out of date by then.
    for (QAction* a : {Cut1, Copy1, Paste1, Clear1, SelectAll1, Properties1, Image1})
        a->setEnabled(true);
}

void TMainFormslidora::restoreAndRaise() {
    // A plain show would leave a minimized window minimized.
    if (isMinimized()) showNormal();
    else show();
    raise();
    activateWindow();
}

void TMainFormslidora::handOffReceived(const QByteArray& name) {
    receiveHandOffName(*this, QFile::decodeName(name));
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

void TMainFormslidora::dragEnterEvent(QDragEnterEvent* event) {
    // Returning without accepting keeps Qt from sending the move and drop events that would
    // follow.
    if (droppedFileNames(event->mimeData(), event->source()).isEmpty()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMainFormslidora::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TMainFormslidora::dropEvent(QDropEvent* event) {
    const QStringList names = droppedFileNames(event->mimeData(), event->source());
    if (names.isEmpty()) return;
    // Copy, not move: a source told of a move may delete its files.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The drop position is in window coordinates. A point left of or above the grid maps to
    // negative values, which the rectangle test rejects.
    const QPoint inGrid = OvcTable2->mapFrom(this, event->position().toPoint());
    if (OvcTable2->rect().contains(inGrid)) DragDropFiles1Drop(names);
    else FormDropFiles(names);
}

void TMainFormslidora::FormDropFiles(const QStringList& names) { addDroppedFiles(*this, names); }

void TMainFormslidora::DragDropFiles1Drop(const QStringList& names) {
    addDroppedFiles(*this, names);
}

bool TMainFormslidora::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QMainWindow::event(event);
}

void TMainFormslidora::FormActivate() {
    if (!mListFolderOnActivation) return;
    // Cleared before the repaint and the signal, so an activation that comes while the folder is
    // being listed does not ask again. repaint draws the window at once, ahead of the listing.
    mListFolderOnActivation = false;
    repaint();
    emit imageFolderListRequested();
}

bool TMainFormslidora::FormCloseQuery() {
    // An empty show closes without a question even when it is marked modified.
    if (!Show.ShowModified || Show.SlideCount == 0) return true;
    // Cleared first, because a true left by an earlier save would count as leave to close. If
    // three changed slides are neither saved nor cleared by New, the flag is false and SlideCount
    // is 3, so the result is false and the window stays.
    Show.StopRequested = false;
    // Keeps New from resetting the grid, counter and buttons while the window is closing. It goes
    // back to true because the window may stay open, and a later New needs the reset.
    Show.ResetAfterClear = false;
    mShowCommands->New();
    Show.ResetAfterClear = true;
    // Saved, or answered No (the list is empty now); otherwise keep the window and the show.
    return Show.StopRequested || Show.SlideCount == 0;
}

// Returns AppSettings as it stands, so a setting that is to be kept must be in there before
// FormClose runs.
Settings TMainFormslidora::settingsForWriting() const { return AppSettings; }

void TMainFormslidora::FormClose() {
    if (mClosed) return;
    mClosed = true;
    OvcTable1->suspendPainting();
    OvcTable2->suspendPainting();
    writeSettings(mStore, settingsForWriting());
}

void TMainFormslidora::closeEvent(QCloseEvent* event) {
    // The question comes first: FormClose suspends painting and sets mClosed, and nothing here
    // undoes either, so a refusal must be known before it runs.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    // Quits explicitly because other top-level windows may still be open, and then closing this
    // one would not end the event loop by itself.
    QCoreApplication::quit();
}

void TMainFormslidora::Exit1Click() {
    // Cell editing does not exist in these grids; closing asks the close question.
    close();
}

void TMainFormslidora::HelpTopics1Click() { openHelpTopic(HelpTopicContents); }

void TMainFormslidora::About1Click() {
    if (TAboutBox* about = editorWindows().AboutBox) about->exec();
}

QPrinter& TMainFormslidora::printer() {
    // Made on first use and then kept, so what Print Setup stores in it holds for later printing.
    if (!mPrinter) mPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *mPrinter;
}

void TMainFormslidora::PrintSetup1Click() {
    QPageSetupDialog dialog(&printer(), this);
    dialog.exec();
}

void TMainFormslidora::Preferences1Click() {
    if (TprefFrm* pref = editorWindows().prefFrm) pref->openFromMainWindow(*this);
}

} // namespace slidora
