#pragma once
// The "Select Images" window: an open-file panel filtered to the ten picture patterns, with
// the folder it shows in a read-only "Directory:" box and a "&Select" button that takes that
// folder. The panel is Qt's own file dialog, embedded as a child widget.
//
// A run ends in one of three ways: a file picked in the panel (execute() returns true and
// fileName() is its path), "&Select" (false, result() is Accepted, the folder was put in the
// folder box), or the panel's Cancel (false, result() is Rejected).

#include <QDialog>

class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace slidora {

class FolderDialog : public QDialog {
    Q_OBJECT
public:
    explicit FolderDialog(QWidget* parent = nullptr);

    /// The filter entry: "All Files (*.bmp;...;*.tif)" over the ten patterns.
    static QString filterText();

    QFileDialog* filePanel;
    QLabel* directoryLabel;
    QLineEdit* directoryEdit; ///< "Directory:", read-only
    QPushButton* selectButton;

    /// The box that "&Select" fills with the shown folder (the main window's folder box).
    void setFolderBox(QLineEdit* box) { mFolderBox = box; }

    /// Before a run: no file name, the panel starts in `folder`, no modal result.
    void prepare(const QString& initialFolder);
    /// Runs the window modally; true when a file was picked in the panel.
    bool execute();
    /// The picked file's full path after a run that returned true.
    QString fileName() const { return mFileName; }

    void selectShownFolder();
    void panelFolderChanged(const QString& folder);

private:
    void panelFinished(int result);
    void hidePanelExtras();

    QLineEdit* mFolderBox = nullptr;
    QString mFileName;
    bool mPicked = false;
};

} // namespace slidora
