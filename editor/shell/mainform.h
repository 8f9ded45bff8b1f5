#pragma once
// The editor's main window: path boxes, the image list, the show grid, the menus, and the
// show and settings that every command works on.

#include "editor/shell/menuenabling.h"
#include "editor/shell/settings.h"
#include "model/showlist.h"

#include <QImage>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QToolButton;
class QFrame;

namespace slidora {

class OvcTable;
class Photo;
class SettingsStore;
class SlideThumbs;
struct ShowGridView;
class ShowFileCommands;
class ShowFileDialogs;
class Tconfirmfrm;

using SlideShowList = ShowList<QImage>;

/// The counter text: the caption, the number and 24 trailing spaces.
QString counterText(const QString& caption, int count);

class TMainFormslidora : public QMainWindow {
    Q_OBJECT
public:
    /// Reads the settings from `store` (kept for writing them back at close).
    explicit TMainFormslidora(SettingsStore& store, QWidget* parent = nullptr);
    ~TMainFormslidora() override;

    // Shared state of the show and the settings.
    SlideShowList Show;
    Settings AppSettings;

    // Controls, by their designer names.
    QLineEdit* Edit2;       ///< show-path box
    QToolButton* BitBtn4;   ///< open
    QLineEdit* Edit1;       ///< image-folder box
    QToolButton* BitBtn5;   ///< choose folder
    QPushButton* BitBtn2;   ///< "&Play Slidora"
    QFrame* Panel6;
    OvcTable* OvcTable1;    ///< image list
    QLabel* Label6;         ///< "Files: "
    QPushButton* BitBtn1;   ///< ">"
    QPushButton* BitBtn3;   ///< ">>"
    QFrame* Panel7;
    OvcTable* OvcTable2;    ///< show grid
    QLabel* Label7;         ///< "Images: "
    Photo* Photo1;          ///< hidden photo control for tiles (and printing)

    /// Tiles of slides, made through Photo1.
    SlideThumbs& thumbs() { return *mThumbs; }
    /// The show with the grid and counter that tile making updates.
    ShowGridView gridView();

    // Menu items.
    QAction *New1, *Open1, *Save1, *SaveStandalone1, *PrintImage1, *PrintShow1, *PrintSetup1,
        *Exit1;
    QAction *Cut1, *Copy1, *Paste1, *Clear1, *ClearAll1, *SelectAll1, *Properties1,
        *Preferences1;
    QAction *Image1, *Slideshow1;
    QAction *HelpTopics1, *About1;

    int SlideCount() const { return Show.SlideCount; }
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

    /// New, Open, Save and the show-path box.
    ShowFileCommands* showCommands() const { return mShowCommands; }
    /// Replaces the open and save dialogs (tests answer them); the window keeps the default.
    void setShowFileDialogs(ShowFileDialogs* dialogs);

    /// The editor's printer, set up by Print Setup and used by the print commands.
    QPrinter& printer();

    /// Brings the window to the front (used by the single-instance hand-off).
    void restoreAndRaise();
    /// A name handed over by a second editor (raw bytes of one whole payload).
    void handOffReceived(const QByteArray& name);

    /// Runs the close question: true when the window may close.
    bool FormCloseQuery();
    /// Saves the settings and releases the show; runs once when the window closes.
    void FormClose();

    /// The eight settings as they will be written (ImageFolder from the image list).
    Settings settingsForWriting() const;

    /// Files dropped on the main window and on the show grid, in drop order.
    void FormDropFiles(const QStringList& names);
    void DragDropFiles1Drop(const QStringList& names);

signals:
    /// A first activation asked for the image folder to be listed.
    void imageFolderListRequested();

public slots:
    void Exit1Click();
    void HelpTopics1Click();
    void About1Click();
    void PrintSetup1Click();
    void Preferences1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void createControls(QWidget* client);
    void createMenus();
    void updateFileMenu();
    void updateEditMenu();
    void updateViewMenu();
    void reenableCommandItems();

    void connectShowCommands();

    SettingsStore& mStore;
    std::unique_ptr<ShowFileDialogs> mDefaultDialogs;
    std::unique_ptr<SlideThumbs> mThumbs;
    std::unique_ptr<QPrinter> mPrinter;
    ShowFileCommands* mShowCommands = nullptr;
    bool mListFolderOnActivation = true;
    bool mClosed = false;
};

} // namespace slidora
