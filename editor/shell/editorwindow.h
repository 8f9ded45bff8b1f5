#pragma once
// The editor's main window as the composition root sees it: the controls it hands to the views
// and commands, the window's requests, and the factory that makes the one real window. The
// window's own class stays private to the shell.

#include "editor/shell/windowparts.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QLabel;
class QPrinter;

namespace slidora {

struct EditorSession;
class EditorSettings;
class FolderListing;
class SettingsStore;
class ShowDocument;
class SlideThumbs;

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;

    virtual PathBoxes pathBoxes() const = 0;
    virtual ImageListControls imageListControls() const = 0;
    virtual ShowGridControls showGridControls() const = 0;
    virtual const EditorActions& actions() const = 0;
    virtual QPushButton& playButton() const = 0;
    /// How many times the Small tiles the list and the grid show now (View > Tile Size).
    virtual qreal tileZoom() const = 0;
    /// Beside the slide counter: how long the show runs.
    virtual QLabel& runningTimeLabel() const = 0;
    virtual const FocusTargets& focusTargets() const = 0;
    /// Tiles of slides, made through the window's hidden photo control.
    virtual SlideThumbs& thumbs() = 0;
    /// The editor's printer, set up by Print Setup and used by the print commands.
    virtual QPrinter& printer() = 0;

    /// Brings the window to the front (a second editor asked for it).
    virtual void restoreAndRaise() = 0;
    /// A name handed over by a second editor (raw bytes of one whole payload).
    virtual void handOffReceived(const QByteArray& name) = 0;
    /// The close question: asked before the window closes; the window stays on false.
    virtual void setCloseQuestion(std::function<bool()> ask) = 0;
    /// The File menu's recent shows, newest first (at most eight are shown).
    virtual void setRecentShows(const QStringList& paths) = 0;

signals:
    /// Local files dropped on the window or the grid, in drop order.
    void filesDropped(const QStringList& names);
    /// A picture name a second editor handed over.
    void nameHandedOver(const QString& name);
    /// A first activation asked for the image folder to be listed.
    void imageFolderListRequested();
    /// The list's and the grid's tiles are shown at another size (see tileZoom).
    void tileZoomChanged(qreal zoom);
    /// One of the File menu's recent shows was chosen.
    void recentShowChosen(const QString& path);
};

/// The editor's main window over its state; `store` keeps the window's place and size.
std::unique_ptr<EditorWindow> createEditorWindow(SettingsStore& store, ShowDocument& document,
                                                 EditorSettings& settings,
                                                 const EditorSession& session,
                                                 const FolderListing& listing,
                                                 ShowGridModels grid);

} // namespace slidora
