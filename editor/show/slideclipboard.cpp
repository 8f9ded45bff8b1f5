#include "editor/show/slideclipboard.h"

#include "editor/document/showdocument.h"
#include "editor/shell/mainwindow.h"
#include "platform/table/tiletable.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace slidora {

namespace {

/// The path box with the focus, or nullptr.
QLineEdit* focusedPathBox(MainWindow& main) {
    switch (main.focusTarget()) {
    case FocusTarget::ShowPathBox:
        return main.showPathEdit;
    case FocusTarget::ImageFolderBox:
        return main.imageFolderEdit;
    default:
        return nullptr;
    }
}

bool gridHasFocus(const MainWindow& main) {
    return main.focusTarget() == FocusTarget::ShowGrid;
}

} // namespace

SlideClipboardCommands::SlideClipboardCommands(MainWindow& main, SlideGridCommands& grid)
    : QObject(&main), mMain(main), mGrid(grid) {
    connect(main.cutAction, &QAction::triggered, this, &SlideClipboardCommands::cut);
    connect(main.copyAction, &QAction::triggered, this, &SlideClipboardCommands::copy);
    connect(main.pasteAction, &QAction::triggered, this, &SlideClipboardCommands::paste);
    connect(main.selectAllAction, &QAction::triggered, this, &SlideClipboardCommands::selectAll);
}

void SlideClipboardCommands::cut() {
    if (QLineEdit* box = focusedPathBox(mMain))
        box->cut();
    else if (gridHasFocus(mMain))
        cutSlide();
}

void SlideClipboardCommands::copy() {
    if (QLineEdit* box = focusedPathBox(mMain))
        box->copy();
    else if (gridHasFocus(mMain))
        copySlide();
}

void SlideClipboardCommands::paste() {
    if (QLineEdit* box = focusedPathBox(mMain))
        box->paste();
    else if (gridHasFocus(mMain))
        pasteSlide();
}

void SlideClipboardCommands::selectAll() {
    if (QLineEdit* box = focusedPathBox(mMain)) {
        box->selectAll();
    } else if (mMain.focusTarget() == FocusTarget::ImageList) {
        mMain.imageList->selectAllRows();
        mMain.imageList->refresh();
    }
}

bool SlideClipboardCommands::copySlide() {
    const ShowDocument& document = mMain.document();
    const int p = mMain.currentPosition();
    if (document.slideCount() == 0 || p >= document.slideCount())
        return false;
    // Both are values (the picture is shared until either side is drawn on), so a later
    // edit of the slide leaves the clipboard as it was copied.
    SlideClipboardEntry<QImage>& clipboard = mMain.session().slideClipboard;
    clipboard.thumb = document.tile(p);
    clipboard.record = document.slide(p);
    return true;
}

void SlideClipboardCommands::cutSlide() {
    ShowDocument::Step step(mMain.document(), tr("Cut"));
    if (!copySlide())
        return;
    mGrid.deleteActiveSlide();
}

void SlideClipboardCommands::pasteSlide() {
    const SlideClipboardEntry<QImage>& clipboard = mMain.session().slideClipboard;
    if (clipboard.isEmpty()) {
        QApplication::beep();
        return;
    }
    // The insert moves the active cell to the end when it lies beyond the last slide, so the
    // current position afterwards is where the blank slide went.
    ShowDocument::Step step(mMain.document(), tr("Paste"));
    if (!mGrid.insertBlankSlide())
        return;
    const int p = mMain.currentPosition();
    if (p < 0 || p >= mMain.document().slideCount())
        return;
    mMain.document().replace(p, clipboard.record, clipboard.thumb);
}

} // namespace slidora
