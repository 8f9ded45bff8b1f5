#include "editor/show/slideclipboard.h"

#include "editor/shell/mainform.h"
#include "platform/table/ovctable.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace slidora {

namespace {

/// The path box with the focus, or nullptr.
QLineEdit* focusedPathBox(TMainFormslidora& main) {
    switch (main.focusTarget()) {
    case FocusTarget::ShowPathBox:
        return main.Edit2;
    case FocusTarget::ImageFolderBox:
        return main.Edit1;
    default:
        return nullptr;
    }
}

bool gridHasFocus(const TMainFormslidora& main) {
    return main.focusTarget() == FocusTarget::ShowGrid;
}

} // namespace

SlideClipboardCommands::SlideClipboardCommands(TMainFormslidora& main, SlideGridCommands& grid)
    : QObject(&main), mMain(main), mGrid(grid) {
    connect(main.Cut1, &QAction::triggered, this, &SlideClipboardCommands::Cut1Click);
    connect(main.Copy1, &QAction::triggered, this, &SlideClipboardCommands::Copy1Click);
    connect(main.Paste1, &QAction::triggered, this, &SlideClipboardCommands::Paste1Click);
    connect(main.SelectAll1, &QAction::triggered, this, &SlideClipboardCommands::SelectAll1Click);
}

void SlideClipboardCommands::Cut1Click() {
    if (QLineEdit* box = focusedPathBox(mMain))
        box->cut();
    else if (gridHasFocus(mMain))
        cutSlide();
}

void SlideClipboardCommands::Copy1Click() {
    if (QLineEdit* box = focusedPathBox(mMain))
        box->copy();
    else if (gridHasFocus(mMain))
        copySlide();
}

void SlideClipboardCommands::Paste1Click() {
    if (QLineEdit* box = focusedPathBox(mMain))
        box->paste();
    else if (gridHasFocus(mMain))
        pasteSlide();
}

void SlideClipboardCommands::SelectAll1Click() {
    if (QLineEdit* box = focusedPathBox(mMain)) {
        box->selectAll();
    } else if (mMain.focusTarget() == FocusTarget::ImageList) {
        mMain.OvcTable1->selectAllRows();
        mMain.OvcTable1->refresh();
    }
}

bool SlideClipboardCommands::copySlide() {
    SlideShowList& show = mMain.Show;
    const int p = mMain.currentPosition();
    if (show.SlideCount == 0 || p >= show.SlideCount)
        return false;
    // Both are values (the picture is shared until either side is drawn on), so a later
    // edit of the slide leaves the clipboard as it was copied.
    show.SlideClipboard.thumb = show.thumb(p);
    show.SlideClipboard.record = show.slide(p);
    return true;
}

void SlideClipboardCommands::cutSlide() {
    if (!copySlide())
        return;
    mGrid.deleteActiveSlide();
    const bool room = !mMain.Show.isFull();
    if (room) {
        mMain.BitBtn1->setEnabled(true);
        mMain.BitBtn3->setEnabled(true);
    }
}

void SlideClipboardCommands::pasteSlide() {
    SlideShowList& show = mMain.Show;
    if (show.SlideClipboard.isEmpty()) {
        QApplication::beep();
        return;
    }
    // The insert moves the active cell to the end when it lies beyond the last slide, so the
    // current position afterwards is where the blank slide went.
    if (!mGrid.InsertBlankSlide1Click())
        return;
    const int p = mMain.currentPosition();
    if (p < 0 || p >= show.SlideCount)
        return;
    show.thumb(p) = show.SlideClipboard.thumb;
    show.slide(p) = show.SlideClipboard.record;
    mMain.OvcTable2->refresh();
}

} // namespace slidora
