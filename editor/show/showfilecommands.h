#pragma once
// The file commands of the main window: New (also Clear All), Open and Save, loading a show
// document with its picture tiles, the show-path box and the close question. The window knows
// nothing of them: the composition root connects its items and signals to them.

#include "editor/show/slidethumbs.h"

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;

namespace slidora {

struct EditorSession;
class EditorSettings;

/// The open and save dialogs, behind a seam that tests answer.
class ShowFileDialogs {
public:
    virtual ~ShowFileDialogs() = default;
    /// The chosen document, or an empty string when the dialog was cancelled.
    virtual QString chooseOpenFile(QWidget* parent, const QString& startFolder) = 0;
    virtual QString chooseSaveFile(QWidget* parent, const QString& startFolder,
                                   const QString& fileName) = 0;
};

/// The desktop's file dialogs, filtered to show documents.
class QtShowFileDialogs : public ShowFileDialogs {
public:
    QString chooseOpenFile(QWidget* parent, const QString& startFolder) override;
    QString chooseSaveFile(QWidget* parent, const QString& startFolder,
                           const QString& fileName) override;
};

class ShowFileCommands : public QObject {
    Q_OBJECT
public:
    /// Works on the show in `show` with the desktop's file dialogs until setDialogs replaces
    /// them. The show-path box names the document; `counter` shows a load's progress.
    ShowFileCommands(ShowGridView show, SlideThumbs& thumbs, EditorSettings& settings,
                     EditorSession& session, QLineEdit& showPathBox, QLabel& counter,
                     QObject* parent = nullptr);
    /// Replaces the open and save dialogs (tests answer them); nullptr: the desktop's again.
    void setDialogs(ShowFileDialogs* dialogs) { mDialogs = dialogs ? dialogs : &mDesktopDialogs; }

    /// Empties the show, asking first whether to save a modified one.
    void newShow();
    /// Asks for a document first; the current show is replaced (after the save question) only
    /// once one is chosen.
    void openShow();
    /// Opens a show of the recent list as if chosen in the open dialog; one that is gone is
    /// refused with a message (and recentShowMissing).
    void openRecentShow(const QString& path);
    /// Save under a new name: asks for the file.
    void saveShowFile();
    /// Save: writes the current document without a dialog, or asks like saveShowFile when the
    /// show has no document yet.
    void save();
    /// Replaces the show by the document at `path`; false when it was refused.
    bool loadShowFile(const QString& path);
    /// The close question: true when the window may close (nothing unsaved, saved, or
    /// answered No); false keeps the window and the show.
    bool confirmClose();

    /// The show-path box's text as it was when the box last received the focus.
    QString lastShowPath;
    void showPathFocusIn();
    void showPathFocusOut();
    /// Enter in the box: commit, then put the typed text back.
    void showPathReturnPressed();

signals:
    /// A show document was opened or saved under `path`.
    void showFileUsed(const QString& path);
    /// A recent show that was chosen is no longer there.
    void recentShowMissing(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitShowPath();
    /// Replaces the show by the chosen document, after the save question.
    void openChosenShow(const QString& chosen);
    bool writeDocument(const QString& name);
    /// Puts a document path in the show-path box; the box's last committed text follows, so
    /// leaving the box later does not take it for a newly typed name.
    void setDocumentPath(const QString& path);
    int askSaveChanges();
    void resetEmptyShow();
    void repairPaths(int position, const QString& folder);
    void scrollGridToShow();
    void setCounter(const QString& text);
    void showError(const QString& text);
    /// The window the file dialogs and messages belong to.
    QWidget* dialogParent() const;

    ShowGridView mShow;
    SlideThumbs& mThumbs;
    EditorSettings& mSettings;
    EditorSession& mSession;
    QLineEdit& mShowPathBox;
    QLabel& mCounter;
    QtShowFileDialogs mDesktopDialogs;
    ShowFileDialogs* mDialogs = &mDesktopDialogs;
    bool mInBoxHandler = false; ///< a question shown from a box handler must not re-enter it
};

} // namespace slidora
