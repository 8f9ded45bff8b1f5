#pragma once
// The editor's main window: path boxes, the image list, the show grid and the menus, with the
// show document, the settings and the session state that the commands work on.

#include "editor/document/showdocument.h"
#include "editor/shell/editorsession.h"
#include "editor/shell/editorsettings.h"
#include "editor/shell/menuenabling.h"

#include <QImage>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QToolButton;
class QFrame;

namespace slidora {

class TileTable;
class Photo;
class SettingsStore;
class SlideThumbs;
class ConfirmDialog;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    /// Reads the settings from `store` (kept for writing them back at close).
    explicit MainWindow(SettingsStore& store, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The show being edited; every change of it goes through the document.
    ShowDocument& document() const { return *mDocument; }
    /// The slide clipboard and the flags that steer New and Save.
    EditorSession& session() { return mSession; }
    /// The editor's settings, read at start and written back at close.
    EditorSettings& settings() const { return *mSettings; }

    // Controls.
    QLineEdit* showPathEdit;
    QToolButton* openShowButton;
    QLineEdit* imageFolderEdit;
    QToolButton* chooseFolderButton;
    QPushButton* playButton; ///< "&Play Slidora"
    QFrame* imageListPanel;
    TileTable* imageList;
    QLabel* fileCountLabel;
    QPushButton* addSelectedButton; ///< ">"
    QPushButton* addAllButton;      ///< ">>"
    QFrame* showGridPanel;
    TileTable* showGrid;
    QLabel* slideCountLabel;
    Photo* tilePhoto; ///< hidden photo control for tiles (and printing)

    /// Tiles of slides, made through tilePhoto.
    SlideThumbs& thumbs() { return *mThumbs; }

    // Menu items.
    QAction *newShowAction, *openShowAction, *saveAction, *saveShowAsAction, *exportAction;
    QAction *printImageAction, *printShowAction, *printSetupAction, *exitAction;
    QAction *undoAction, *redoAction; ///< "&Undo <step>", "&Redo <step>"
    QAction *cutAction, *copyAction, *pasteAction, *deleteAction, *clearAllAction;
    QAction *selectAllAction, *propertiesAction, *preferencesAction;
    QAction *viewImageAction, *viewShowAction;
    QAction *helpTopicsAction, *aboutAction;

    /// Active row × 5 + active column of the show grid.
    int currentPosition() const;
    FocusTarget focusTarget() const;
    MenuState menuState() const;
    // The image list, filled by the image browser.
    /// Full paths of the listed files, in list order (at most 500).
    QStringList ImagePathList;
    /// The 80 × 70 tile of list row `row`, made on first use and kept until the folder is
    /// read again. Set by the image browser; the show grid copies these tiles when it adds.
    std::function<const QImage&(int row)> listTile;
    int listedFileCount() const { return int(ImagePathList.size()); }

    /// Edit > Undo and Redo: a focused path box undoes its text, anything else the show.
    void undoEdit();
    void redoEdit();

    /// The editor's printer, set up by Print Setup and used by the print commands.
    QPrinter& printer();

    /// "<document name>[*] – Tolvane Slidora", or "Tolvane Slidora" for a show without a
    /// document; the mark shows while the show has unsaved changes. Follows the document.
    void refreshTitle();

    /// Brings the window to the front (used by the single-instance hand-off).
    void restoreAndRaise();
    /// A name handed over by a second editor (raw bytes of one whole payload).
    void handOffReceived(const QByteArray& name);

    /// The slide counter and the add buttons for a show of `count` slides.
    void showSlideCount(int count);

    /// Runs the close question: true when the window may close (always, until one is set).
    bool confirmClose();
    void setCloseQuestion(std::function<bool()> ask) { mCloseQuestion = std::move(ask); }
    /// Saves the settings and releases the show; runs once when the window closes.
    void finishClose();

    /// The eight settings as they will be written (ImageFolder from the image list).
    Settings settingsForWriting() const;

    /// The window's size and place as they will be written at close; nothing for a window
    /// at its first-start place and size.
    std::optional<WindowPlacement> placementForWriting() const;
    /// Where a first start opens the window: at its smallest size, centred on the primary
    /// screen's available area.
    QRect firstStartGeometry() const;

    /// Files dropped on the main window and on the show grid, in drop order.
    void filesDroppedOnWindow(const QStringList& names);
    void filesDroppedOnGrid(const QStringList& names);

signals:
    /// Local files dropped on the window or the grid, in drop order.
    void filesDropped(const QStringList& names);
    /// A picture name a second editor handed over.
    void nameHandedOver(const QString& name);
    /// A first activation asked for the image folder to be listed.
    void imageFolderListRequested();

public slots:
    void exitEditor();
    void showHelpTopics();
    void showAbout();
    void setUpPrinter();
    void openPreferences();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    void initialiseShowAndSettings();
    void firstActivation();
    void createControls(QWidget* client);
    void layOutControls(QSize client);
    void restorePlacement();
    void createMenus();
    void updateFileMenu();
    void updateEditMenu();
    void updateViewMenu();
    void reenableCommandItems();

    void connectDocument();
    void restoreGridPlace(const GridPlace& place);

    SettingsStore& mStore;
    std::unique_ptr<SlideThumbs> mThumbs;
    std::unique_ptr<QPrinter> mPrinter;
    std::function<bool()> mCloseQuestion;
    ShowDocument* mDocument = nullptr;
    EditorSettings* mSettings = nullptr;
    EditorSession mSession;
    bool mListFolderOnActivation = true;
    bool mClosed = false;
};

} // namespace slidora
