#pragma once
// The editor's main window: the path boxes, the image list, the show grid and the menus, their
// layout, the title and the menus' enabled state. It keeps its controls to itself: the
// composition root hands them to the views and commands that drive them.

#include "editor/document/showdocument.h"
#include "editor/shell/editorsession.h"
#include "editor/shell/editorsettings.h"
#include "editor/shell/editorwindow.h"
#include "editor/shell/menuenabling.h"
#include "editor/shell/tilelayout.h"
#include "editor/shell/windowparts.h"

#include <QImage>
#include <QMainWindow>

#include <array>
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

class FolderListing;
class Photo;
class SettingsStore;
class SlideThumbs;
class TileTable;

class MainWindow : public EditorWindow {
    Q_OBJECT
public:
    /// The window over the editor's state; `store` keeps the window's place and size.
    MainWindow(SettingsStore& store, ShowDocument& document, EditorSettings& settings,
               const EditorSession& session, const FolderListing& listing, ShowGridModels grid,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // The controls, handed by the composition root to the views and commands that drive them.
    PathBoxes pathBoxes() const override;
    ImageListControls imageListControls() const override;
    ShowGridControls showGridControls() const override;
    const EditorActions& actions() const override { return mActions; }
    QPushButton& playButton() const override { return *mPlayButton; }
    qreal tileZoom() const override { return mTileZoom; }
    QLabel& runningTimeLabel() const override { return *mRunningTimeLabel; }
    const FocusTargets& focusTargets() const override { return *mFocus; }
    /// Tiles of slides, made through the window's hidden photo control.
    SlideThumbs& thumbs() override { return *mThumbs; }

    /// The editor's printer, set up by Print Setup and used by the print commands.
    QPrinter& printer() override;

    /// Brings the window to the front (used by the single-instance hand-off).
    void restoreAndRaise() override;
    /// A name handed over by a second editor (raw bytes of one whole payload).
    void handOffReceived(const QByteArray& name) override;

    /// The close question: asked before the window closes; the window stays on false.
    void setCloseQuestion(std::function<bool()> ask) override { mCloseQuestion = std::move(ask); }
    void setRecentShows(const QStringList& paths) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    /// Saves the settings and the window's place; runs once when the window closes.
    void finishClose();
    /// The window's size and place as they will be written at close; nothing for a window
    /// at its first-start place and size.
    std::optional<WindowPlacement> placementForWriting() const;
    /// Where a first start opens the window: at its smallest size, centred on the primary
    /// screen's available area.
    QRect firstStartGeometry() const;

    void firstActivation();
    void createControls(QWidget* client);
    void layOutControls(QSize client);
    void restorePlacement();
    void createMenus();
    void createRecentShowItems(QMenu* file);
    void createTileSizeItems(QMenu* sizes);
    void setTileSize(TileSize size);
    void fitMinimumToTileSize();
    void connectWindowItems();
    void updateFileMenu();
    void updateEditMenu();
    void updateViewMenu();
    void reenableCommandItems();
    MenuState menuState() const;
    void undoEdit();
    void redoEdit();
    void setUpPrinter();

    void connectDocument();
    void refreshTitle();
    void restoreGridPlace(const GridPlace& place);

    SettingsStore& mStore;
    ShowDocument& mDocument;
    EditorSettings& mSettings;
    const EditorSession& mSession;
    const FolderListing& mListing;
    ShowGridModels mGridModels;

    QLineEdit* mShowPathEdit = nullptr;
    QToolButton* mOpenShowButton = nullptr;
    QLineEdit* mImageFolderEdit = nullptr;
    QToolButton* mChooseFolderButton = nullptr;
    QPushButton* mPlayButton = nullptr; ///< "&Play Slidora"
    QFrame* mImageListPanel = nullptr;
    TileTable* mImageList = nullptr;
    QLabel* mFileCountLabel = nullptr;
    QPushButton* mAddSelectedButton = nullptr;
    QPushButton* mAddAllButton = nullptr;
    QLabel* mShowGridLabel = nullptr; ///< "Slidor&a", above the grid
    QFrame* mShowGridPanel = nullptr;
    TileTable* mShowGrid = nullptr;
    QLabel* mSlideCountLabel = nullptr;
    QLabel* mRunningTimeLabel = nullptr;
    Photo* mTilePhoto = nullptr; ///< hidden photo control for tiles (and printing)
    EditorActions mActions{};
    QList<QAction*> mRecentShowItems;
    std::array<QAction*, 4> mTileSizeItems{}; ///< by TileSize
    TileSize mTileSize = TileSize::Small;
    qreal mTileZoom = 1.0;
    QSize mSmallestSize; ///< the window at Small tiles and today's layout
    QAction* mRecentShowsEnd = nullptr; ///< the separator after the recent shows
    std::unique_ptr<FocusTargets> mFocus;

    std::unique_ptr<SlideThumbs> mThumbs;
    std::unique_ptr<QPrinter> mPrinter;
    std::function<bool()> mCloseQuestion;
    bool mListFolderOnActivation = true;
    bool mClosed = false;
};

} // namespace slidora
