/*
 * Carries a show document through opening, saving, emptying and closing. Opening over existing
 * slides goes through newShow first, so unsaved work is asked about before loadShowFile reads,
 * repairs, installs and draws the new slides. Every save ends in writeDocument, whether the name
 * came from the document or from a dialog. Outcomes travel through two session flags:
 * stopRequested tells that a save was written, and resetAfterClear tells newShow whether to set
 * the grid up again. Since newShow returns nothing, its callers look at the slide count
 * afterwards, and slides still present mean the user cancelled or the save did not happen.
 */
#include "editor/show/showfilecommands.h"

#include "editor/document/showdocument.h"
#include "editor/document/showgridmodel.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/editorsession.h"
#include "editor/shell/editorsettings.h"
#include "editor/show/countertext.h"
#include "editor/show/gridgeometry.h"
#include "editor/show/showloader.h"
#include "editor/show/showpaths.h"
#include "editor/show/slidetile.h"
#include "model/showdocument.h"
#include "platform/busycursor.h"
#include "platform/table/tiletable.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>

namespace slidora {

namespace {

constexpr int MaxPathLength = 255;
const QString ShowFilter = QStringLiteral("Tolvane Slidora (*.sdx)");

// QFile::encodeName gives the bytes the system's own file calls take, so names with non-ASCII
// letters reach the model's reader and writer in the same form Qt uses.
std::filesystem::path toFsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}


} // namespace

QString QtShowFileDialogs::chooseOpenFile(QWidget* parent, const QString& startFolder) {
    return QFileDialog::getOpenFileName(parent, "Open Existing Slidora", startFolder, ShowFilter);
}

QString QtShowFileDialogs::chooseSaveFile(QWidget* parent, const QString& startFolder,
                                          const QString& fileName) {
    // The overwrite question is the editor's own, and the extension rule too.
    return QFileDialog::getSaveFileName(parent, "Save Slidora",
                                        QDir(startFolder).filePath(fileName), ShowFilter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

ShowFileCommands::ShowFileCommands(ShowGridView show, SlideThumbs& thumbs, EditorSettings& settings,
                                   EditorSession& session, QLineEdit& showPathBox, QLabel& counter,
                                   QObject* parent)
    : QObject(parent), mShow(show), mThumbs(thumbs), mSettings(settings), mSession(session),
      mShowPathBox(showPathBox), mCounter(counter) {
    setObjectName("ShowFileCommands");
    // Focus and key events of the box now pass through eventFilter, which turns them into the
    // showPath calls.
    mShowPathBox.installEventFilter(this);
}

QWidget* ShowFileCommands::dialogParent() const {
    return mShow.grid.window();
}

bool ShowFileCommands::confirmClose() {
    const ShowDocument& document = mShow.document;
    // An empty show closes without a question even when it is marked modified, since there are no
    // slides to lose.
    if (!document.isModified() || document.slideCount() == 0) return true;
    EditorSession& session = mSession;
    // Cleared first, so that a true value after newShow can only come from a save written during
    // this question.
    session.stopRequested = false;
    // Keeps newShow from setting up an empty grid in a window that is about to close; it is put
    // back to true right after, for the next New.
    session.resetAfterClear = false;
    newShow();
    session.resetAfterClear = true;
    // Saved, or answered No (the list is empty now); otherwise keep the window and the show.
    return session.stopRequested || document.slideCount() == 0;
}

int ShowFileCommands::askSaveChanges() {
    ConfirmDialog& box = *confirmBox();
    box.messageLabel->setText("Do you want to save the changes you made?");
    box.detailLabel->clear();
    const QString shown = mShowPathBox.text().trimmed();
    // The path is quoted only when the box holds a show document's name; for other text the
    // general question stands, with an empty detail line.
    if (!shown.isEmpty() && fileExtensionOf(shown) == ".sdx") {
        box.messageLabel->setText("Do you want to save the changes you made to");
        const QFontMetrics metrics(box.font());
        box.detailLabel->setText(
            shortenInMiddle('"' + mShowPathBox.text() + "\"?", box.detailLabel->width(),
                            [&](const QString& t) { return metrics.horizontalAdvance(t); }));
    }
    box.offerCancel = true;
    box.informationMode = false;
    box.defaultAnswer = ConfirmDialog::Yes; // Enter keeps the work
    QApplication::beep();
    return box.ask();
}

void ShowFileCommands::newShow() {
    ShowDocument& document = mShow.document;
    EditorSession& session = mSession;
    if (document.isModified() && document.slideCount() > 0) {
        const int answer = askSaveChanges();
        if (answer == ConfirmDialog::Cancel) return;
        if (answer == ConfirmDialog::Yes) {
            // The question names the document: Yes writes it, as File > Save does; a show
            // without a document asks for a name.
            session.stopRequested = false;
            // save returns nothing, so stopRequested carries its result. A cancelled dialog or a
            // failed write leaves it false, and the return below then keeps the slides.
            save();
            if (!session.stopRequested) return;
        }
    }
    // Reached when there was nothing to ask, after No, or after a written save; from here on the
    // old slides are gone.
    document.reset({});
    document.setPath({});
    if (!session.resetAfterClear) return;
    resetEmptyShow();
}

void ShowFileCommands::resetEmptyShow() {
    mShow.document.setSpareTiles(blankScratch(), 20);
    TileTable& grid = mShow.grid;
    // The active cell goes to the first cell before the rows shrink to one, so it does not point
    // at a row that no longer exists.
    grid.setActiveCell(0, 0);
    mShow.cells.setRowCount(1);
    grid.setTopRow(0);
    grid.refresh();
    dialogParent()->update();
}

void ShowFileCommands::openShow() {
    const QString chosen = mDialogs->chooseOpenFile(dialogParent(), mSettings.value().slideFolder);
    // Cancelling leaves here before the current show has been touched or asked about.
    if (chosen.isEmpty()) return;
    openChosenShow(chosen);
}

void ShowFileCommands::openRecentShow(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        QApplication::beep();
        showError("The show \"" + path +
                  "\" is no longer there; it was taken off the list of recent shows.");
        emit recentShowMissing(path);
        return;
    }
    openChosenShow(path);
}

void ShowFileCommands::openChosenShow(const QString& chosen) {
    const ShowDocument& document = mShow.document;
    if (document.slideCount() > 0) {
        mSession.resetAfterClear = true;
        newShow();
        // Slides still present mean that the question was cancelled or the save was not written,
        // so the chosen show is not opened.
        if (document.slideCount() > 0) return;
    }
    dialogParent()->repaint();
    // The cut to 255 characters comes before the extension is added, so the suffix itself is not
    // cut off. A chosen "/shows/trip" is opened as "/shows/trip.sdx".
    const QString name = withShowExtension(chosen.trimmed().left(MaxPathLength));
    loadShowFile(name);
    mSettings.setSlideFolder(folderPart(name));
}

void ShowFileCommands::saveShowFile() {
    const ShowDocument& document = mShow.document;
    QString name;
    // A show that has a document is offered under its own name, so Enter does not write a
    // second document beside it.
    const QString suggested = document.path().isEmpty() ? QStringLiteral("show.sdx")
                                                        : QFileInfo(document.path()).fileName();
    // Each round asks for a name and ends in one of three ways: a free name or Yes goes on to the
    // write, No shows the dialog again, and cancelling either dialog leaves without writing.
    for (;;) {
        const QString chosen =
            mDialogs->chooseSaveFile(dialogParent(), mSettings.value().slideFolder, suggested);
        if (chosen.isEmpty() || document.slideCount() == 0) return;
        name = withShowExtension(chosen.left(MaxPathLength));
        // Checked after the extension was added, because that is the name to be written: typing
        // "trip" must raise the question when "trip.sdx" exists.
        if (!QFileInfo::exists(name)) break;
        const int answer = askToOverwrite();
        if (answer == ConfirmDialog::Yes) break;
        // Closing the question with the title-bar button abandons the save; No asks again.
        if (answer != ConfirmDialog::No) return;
    }

    writeDocument(name);
}

void ShowFileCommands::save() {
    const ShowDocument& document = mShow.document;
    if (document.path().isEmpty()) {
        saveShowFile();
        return;
    }
    if (document.slideCount() == 0) return;
    // Cleared before the write, so a true value left by an earlier save cannot pass for this one.
    mSession.stopRequested = false;
    writeDocument(document.path());
}

bool ShowFileCommands::writeDocument(const QString& name) {
    ShowDocument& document = mShow.document;
    BusyCursor busy;
    const FileWriteResult written = writeShowDocument(toFsPath(name), document.records(), document.extension());
    if (!written.ok) {
        // The old document is untouched and the show keeps its unsaved state, so the close
        // question does not throw the work away.
        busy.restore();
        showError("The show could not be saved to \"" + name + "\": " +
                  QString::fromStdString(written.message));
        return false;
    }
    // Set only once the file is written; newShow and confirmClose take it as leave to drop the
    // slides.
    mSession.stopRequested = true;
    document.markSaved();
    setDocumentPath(name);
    mSettings.setSlideFolder(folderPart(name));
    emit showFileUsed(name);
    return true;
}

void ShowFileCommands::setDocumentPath(const QString& path) {
    mShow.document.setPath(path);
    mShowPathBox.setText(path);
    lastShowPath = path;
}

bool ShowFileCommands::loadShowFile(const QString& path) {
    BusyCursor busy;
    const ShowDocumentRead read = readShowDocument(toFsPath(path));
    // The file is read in full before the document is changed, so a refused one returns here with
    // slides, path and history as they were.
    if (!read.hasShow()) {
        busy.restore();
        QApplication::beep();
        if (read.status == ShowDocumentStatus::ReadFailed)
            showError("The show \"" + path + "\" could not be read: " +
                      QString::fromStdString(read.message));
        else
            showError("Invalid Slidora File!");
        return false;
    }
    ShowDocument& document = mShow.document;
    // The history goes with the old slides: no step of the old show may be undone on this one.
    document.reset(repairedRecords(read.records, folderPart(path)), {}, read.extension);
    // Counted after the reset, so the progress and the final counter speak of the slides really
    // held, not of the number the file announced.
    const int count = document.slideCount();
    setDocumentPath(path);
    setCounter(QString("Read 0 of %1...").arg(count));

    ShowLoader loader(mShow, mThumbs);
    loader.run([this, count](int done) {
        setCounter(QString("Read %1 of %2...").arg(done).arg(count));
    });
    scrollGridToShow();
    setCounter(slideCounterText(count));
    emit showFileUsed(path);
    // A cut-off file still counts as opened: its readable slides are already drawn, and the
    // message only tells how many there are. The announced number is capped at MaxSlides, so the
    // message does not name more than a show can hold.
    if (read.status == ShowDocumentStatus::Truncated) {
        busy.restore();
        showError(QString("The show \"%1\" is damaged: %2 of its %3 slides could be read.")
                      .arg(path)
                      .arg(count)
                      .arg(std::min(read.announcedCount, std::int32_t(MaxSlides))));
    }
    return true;
}

void ShowFileCommands::scrollGridToShow() {
    TileTable& grid = mShow.grid;
    // Cell and top row go to 0 before the rows are fitted, a place that exists however few rows
    // the new show needs.
    grid.setActiveCell(0, 0);
    grid.setTopRow(0);
    mShow.cells.fitRowsToSlides();
    // Shows the end of the show: with 10 rows the top row becomes 6, leaving rows 6 to 9 from
    // there on; with 4 rows or fewer it stays 0.
    grid.setTopRow(grid.rowCount() > 4 ? grid.rowCount() - 4 : 0);
    grid.refresh();
}

void ShowFileCommands::setCounter(const QString& text) {
    setCounterText(mCounter, text);
    // repaint draws at once, whereas update would wait for the event loop and the count would lag
    // behind during a load.
    mCounter.repaint();
}

void ShowFileCommands::showError(const QString& text) {
    confirmBox()->showMessage("Error", text);
}

void ShowFileCommands::showPathFocusIn() {
    // Trimmed like the text in commitShowPath, so spaces around the path do not count as a change.
    lastShowPath = mShowPathBox.text().trimmed();
}

void ShowFileCommands::showPathFocusOut() { commitShowPath(); }

void ShowFileCommands::showPathReturnPressed() {
    const QString typed = mShowPathBox.text();
    commitShowPath();
    // commitShowPath puts the last path back when the typed one is not a file. Restoring the typed
    // text lets the user correct it; leaving the box later commits it again.
    mShowPathBox.setText(typed);
}

void ShowFileCommands::commitShowPath() {
    QLineEdit& box = mShowPathBox;
    const QString text = box.text().trimmed();
    box.setText(text);
    // Paths keep their letter case here, so only the same text counts as unchanged.
    if (text == lastShowPath) return;
    if (!QFileInfo(text).isFile()) {
        // A name that is not a file is dropped before any save question, and the current show
        // stays.
        box.setText(lastShowPath);
        return;
    }
    const ShowDocument& document = mShow.document;
    if (document.slideCount() > 0) {
        mSession.resetAfterClear = true;
        newShow();
        if (document.slideCount() > 0) return;
    }
    loadShowFile(text);
    lastShowPath = text;
}

bool ShowFileCommands::eventFilter(QObject* watched, QEvent* event) {
    // While a handler runs, further events of the box skip this block and go on to the box itself.
    if (watched == &mShowPathBox && !mInBoxHandler) {
        // Focus that moves to another window (a question, a menu) is not leaving the box.
        const auto reason = [event] { return static_cast<QFocusEvent*>(event)->reason(); };
        // The event type is tested first because reason() casts to QFocusEvent, which is valid
        // only for focus events; the short circuit keeps key events away from the cast.
        const bool windowSwitch = (event->type() == QEvent::FocusIn ||
                                   event->type() == QEvent::FocusOut) &&
                                  (reason() == Qt::ActiveWindowFocusReason ||
                                   reason() == Qt::PopupFocusReason);
        const QScopedValueRollback guard(mInBoxHandler, true);
        switch (windowSwitch ? QEvent::None : event->type()) {
        case QEvent::FocusIn: showPathFocusIn(); break;
        case QEvent::FocusOut: showPathFocusOut(); break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                showPathReturnPressed();
                // Returning true consumes the key, so the line edit does not handle Enter as well.
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace slidora
