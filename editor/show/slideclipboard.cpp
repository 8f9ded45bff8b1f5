/*
 * Sends Cut, Copy, Paste and Select All to whatever has the focus: a path box handles its own
 * text, while the show grid works on the slide at the active cell. A slide travels through the
 * session's clipboard entry, which holds its record, tile and motion. Cut and paste each open one
 * document step around all their changes.
 */
#include "editor/show/slideclipboard.h"

#include "editor/document/showdocument.h"
#include "editor/document/showgridmodel.h"
#include "editor/shell/editorsession.h"
#include "platform/table/tiletable.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace slidora {

SlideClipboardCommands::SlideClipboardCommands(ShowDocument& document, EditorSession& session,
                                               const FocusTargets& focus, TileTable& list,
                                               const QItemSelectionModel& gridSelection,
                                               SlideGridCommands& commands, QObject* parent)
    : QObject(parent), mDocument(document), mSession(session), mFocus(focus), mList(list),
      mGridSelection(gridSelection), mCommands(commands) {
    setObjectName("SlideClipboardCommands");
}

bool SlideClipboardCommands::gridHasFocus() const {
    return mFocus.current() == FocusTarget::ShowGrid;
}

void SlideClipboardCommands::cut() {
    if (QLineEdit* box = mFocus.focusedPathBox())
        box->cut();
    else if (gridHasFocus())
        cutSlide();
}

void SlideClipboardCommands::copy() {
    if (QLineEdit* box = mFocus.focusedPathBox())
        box->copy();
    else if (gridHasFocus())
        copySlide();
}

void SlideClipboardCommands::paste() {
    if (QLineEdit* box = mFocus.focusedPathBox())
        box->paste();
    else if (gridHasFocus())
        pasteSlide();
}

void SlideClipboardCommands::selectAll() {
    if (QLineEdit* box = mFocus.focusedPathBox()) {
        box->selectAll();
    } else if (mFocus.current() == FocusTarget::ImageList) {
        mList.selectAllRows();
        mList.refresh();
    }
}

bool SlideClipboardCommands::copySlide() {
    const ShowDocument& document = mDocument;
    const int p = activeGridPosition(mGridSelection);
    // The active cell may lie beyond the last slide; the clipboard then keeps its earlier content
    // and cutSlide deletes nothing.
    if (document.slideCount() == 0 || p >= document.slideCount())
        return false;
    // Both are values (the picture is shared until either side is drawn on), so a later
    // edit of the slide leaves the clipboard as it was copied.
    SlideClipboardEntry<QImage>& clipboard = mSession.slideClipboard;
    clipboard.thumb = document.tile(p);
    clipboard.record = document.slide(p);
    clipboard.motion = document.motion(p);
    return true;
}

void SlideClipboardCommands::cutSlide() {
    ShowDocument::Step step(mDocument, tr("Cut"));
    // The delete runs only after a successful copy, so a slide is not removed without being on the
    // clipboard.
    if (!copySlide())
        return;
    mCommands.deleteActiveSlide();
}

void SlideClipboardCommands::pasteSlide() {
    const SlideClipboardEntry<QImage>& clipboard = mSession.slideClipboard;
    if (clipboard.isEmpty()) {
        QApplication::beep();
        return;
    }
    // The insert moves the active cell to the end when it lies beyond the last slide, so the
    // current position afterwards is where the blank slide went.
    ShowDocument::Step step(mDocument, tr("Paste"));
    // Paste first makes room with a blank slide and then writes over it. If the insert is refused,
    // stopping here keeps the existing slide at that position from being overwritten.
    if (!mCommands.insertBlankSlide())
        return;
    // Read again after the insert: with slides 0 to 2 and the active cell at 5, the blank slide
    // lands at 3, and so must the pasted content.
    const int p = activeGridPosition(mGridSelection);
    if (p < 0 || p >= mDocument.slideCount())
        return;
    mDocument.replace(p, clipboard.record, clipboard.thumb);
    mDocument.setSlideMotion(p, clipboard.motion);
}

} // namespace slidora
