#pragma once
// The editor put together: the show document, the settings, the session and the folder
// listing; the main window; and the views, commands and dialogs, each handed the controls and
// the state it works with. The only place that knows the main window's controls.
//
// User-interface thread only. One editor at a time: its confirm box answers the questions
// every command asks.

#include "editor/document/showdocument.h"
#include "editor/document/showgridmodel.h"
#include "editor/listing/folderlisting.h"
#include "editor/shell/editorsession.h"
#include "editor/shell/editorsettings.h"
#include "editor/shell/windowparts.h"

#include <QItemSelectionModel>
#include <QWidget>

#include <memory>

namespace slidora {

class AboutDialog;
class ConfirmDialog;
class ExportDialog;
class FindImageDialog;
class FolderDialog;
class GridTiles;
class ImageBrowser;
class ListTiles;
class EditorWindow;
class PreferencesDialog;
class PreviewWindow;
class PrintCommands;
class PrintShowDialog;
class RecentShows;
class SettingsStore;
class ShowFileCommands;
class ShowGridEditor;
class ShowRunningTime;
class ShowSettingsDialog;
class SlideAdder;
class SlideClipboardCommands;
class SlidePropertiesDialog;
class SlideThumbs;
class ViewerWindow;

class Editor {
public:
    /// Reads the settings from `store` (and writes them back when the window closes).
    explicit Editor(SettingsStore& store);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    ShowDocument& document() { return mDocument; }
    EditorSettings& settings() { return *mSettings; }
    EditorSession& session() { return mSession; }
    FolderListing& listing() { return mListing; }
    const ShowRunningTime& runningTime() const { return *mRunningTime; }
    RecentShows& recentShows() { return *mRecentShows; }

    /// The main window, as a window: to show, activate, close.
    QWidget& window();
    /// The window's controls and menu items.
    PathBoxes pathBoxes() const;
    ImageListControls imageListControls() const;
    ShowGridControls showGridControls() const;
    const EditorActions& actions() const;
    QPushButton& playButton() const;
    QLabel& runningTimeLabel() const;
    const FocusTargets& focus() const;
    SlideThumbs& thumbs();

    ShowFileCommands& showCommands() { return *mShowCommands; }
    ImageBrowser& browser() { return *mBrowser; }
    ListTiles& listTiles() { return *mListTiles; }
    GridTiles& gridTiles() { return *mGridTiles; }
    ShowGridEditor& gridEditor() { return *mGridEditor; }
    SlideClipboardCommands& clipboard() { return *mClipboard; }
    PrintCommands& printCommands() { return *mPrintCommands; }
    SlideAdder& slideAdder() { return *mSlideAdder; }

    ConfirmDialog& confirmDialog() { return *mConfirmDialog; }
    SlidePropertiesDialog& propertiesDialog() { return *mPropertiesDialog; }
    ExportDialog& exportDialog() { return *mExportDialog; }
    FindImageDialog& findImageDialog() { return *mFindImageDialog; }
    FolderDialog& folderDialog() { return *mFolderDialog; }
    AboutDialog& aboutDialog() { return *mAboutDialog; }
    PreferencesDialog& preferencesDialog() { return *mPreferencesDialog; }
    PrintShowDialog& printShowDialog() { return *mPrintShowDialog; }
    PreviewWindow& previewWindow() { return *mPreviewWindow; }
    ShowSettingsDialog& showSettingsDialog() { return *mShowSettingsDialog; }
    ViewerWindow& viewer() { return *mViewer; }

    /// The start's command line: a show document to open, or pictures to add.
    void processCommandLine(const QStringList& parameters);
    /// A second editor's hand-off: a picture name, added while the viewer keeps playing.
    void receiveHandOff(const QByteArray& name);
    /// Brings the window to the front (a second editor asked for it).
    void raiseWindow();

private:
    void readSettings();
    void createDialogs();
    void createViews();
    void createCommands();
    void connectMenus();
    void connectRecentShows();
    /// The list and the grid show their tiles `zoom` times as large as the Small ones.
    void followTileZoom(qreal zoom);

    ShowDocument mDocument;
    ShowGridModel mGridCells{mDocument};
    QItemSelectionModel mGridSelection{&mGridCells};
    std::unique_ptr<EditorSettings> mSettings;
    EditorSession mSession;
    FolderListing mListing;
    std::unique_ptr<EditorWindow> mWindow; ///< owns the dialogs, views and commands below
    std::unique_ptr<ViewerWindow> mViewer; ///< a window of its own
    std::unique_ptr<SlideAdder> mSlideAdder;
    std::unique_ptr<ShowRunningTime> mRunningTime;
    std::unique_ptr<RecentShows> mRecentShows;

    ConfirmDialog* mConfirmDialog = nullptr;
    SlidePropertiesDialog* mPropertiesDialog = nullptr;
    ExportDialog* mExportDialog = nullptr;
    FindImageDialog* mFindImageDialog = nullptr;
    FolderDialog* mFolderDialog = nullptr;
    AboutDialog* mAboutDialog = nullptr;
    PreferencesDialog* mPreferencesDialog = nullptr;
    PrintShowDialog* mPrintShowDialog = nullptr;
    PreviewWindow* mPreviewWindow = nullptr;
    ShowSettingsDialog* mShowSettingsDialog = nullptr;

    ListTiles* mListTiles = nullptr;
    GridTiles* mGridTiles = nullptr;
    ImageBrowser* mBrowser = nullptr;
    ShowGridEditor* mGridEditor = nullptr;
    SlideClipboardCommands* mClipboard = nullptr;
    ShowFileCommands* mShowCommands = nullptr;
    PrintCommands* mPrintCommands = nullptr;
};

} // namespace slidora
