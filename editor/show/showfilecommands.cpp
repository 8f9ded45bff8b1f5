#include "editor/show/showfilecommands.h"

#include "editor/shell/busycursor.h"
#include "editor/shell/confirmbox.h"
#include "editor/shell/mainform.h"
#include "editor/show/showloader.h"
#include "editor/show/showpaths.h"
#include "model/showdocument.h"
#include "platform/table/ovctable.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace slidora {

namespace {

constexpr int MaxPathLength = 255;
const QString ShowFilter = QStringLiteral("Tolvane Slidora (*.sdx)");

std::filesystem::path toFsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

int rowsFor(int count) { return count / 5 + (count % 5 != 0 ? 1 : 0); }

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

ShowFileCommands::ShowFileCommands(TMainFormslidora& main, ShowFileDialogs& dialogs)
    : QObject(&main), mMain(main), mDialogs(&dialogs) {
    mMain.Edit2->installEventFilter(this);
}

int ShowFileCommands::askSaveChanges() {
    Tconfirmfrm& box = *ConfirmBox();
    box.Label1->setText("Do you want to save the changes you made?");
    box.Label2->clear();
    const QString shown = mMain.Edit2->text().trimmed();
    if (!shown.isEmpty() && FileExtensionOf(shown) == ".sdx") {
        box.Label1->setText("Do you want to save the changes you made to");
        const QFontMetrics metrics(box.font());
        box.Label2->setText(shortenInMiddle('"' + mMain.Edit2->text() + "\"?",
                                            box.Label2->width(),
                                            [&](const QString& t) {
                                                return metrics.horizontalAdvance(t);
                                            }));
    }
    box.OfferCancel = true;
    box.InformationMode = false;
    QApplication::beep();
    return box.ask();
}

void ShowFileCommands::New() {
    SlideShowList& show = mMain.Show;
    if (show.ShowModified && show.SlideCount > 0) {
        const int answer = askSaveChanges();
        if (answer == Tconfirmfrm::Cancel) return;
        if (answer == Tconfirmfrm::Yes) {
            show.StopRequested = false;
            SaveShowFile();
            if (!show.StopRequested) return;
        }
    }
    show.clear();
    if (!show.ResetAfterClear) return;
    resetEmptyShow();
}

void ShowFileCommands::resetEmptyShow() {
    SlideShowList& show = mMain.Show;
    show.ShowModified = false;
    mMain.BitBtn1->setEnabled(true);
    mMain.BitBtn3->setEnabled(true);
    for (int i = 0; i < 20; ++i) {
        QImage blank(80, 70, QImage::Format_RGB32);
        blank.fill(Qt::white);
        show.thumb(i) = blank;
    }
    OvcTable& grid = *mMain.OvcTable2;
    grid.setActiveCell(0, 0);
    grid.setRowCount(1);
    grid.setTopRow(0);
    grid.refresh();
    setCounter(counterText("Images: ", 0));
    mMain.update();
}

void ShowFileCommands::Open() {
    SlideShowList& show = mMain.Show;
    if (show.SlideCount > 0) {
        show.ResetAfterClear = true;
        New();
        if (show.SlideCount > 0) return;
    }
    const QString chosen = mDialogs->chooseOpenFile(&mMain, mMain.AppSettings.SlideFolder);
    if (chosen.isEmpty()) return;
    mMain.repaint();
    const QString name = withShowExtension(chosen.trimmed().left(MaxPathLength));
    LoadShowFile(name);
    mMain.AppSettings.SlideFolder = folderPart(name);
    show.ShowModified = false;
}

void ShowFileCommands::SaveShowFile() {
    SlideShowList& show = mMain.Show;
    QString name;
    for (;;) {
        const QString chosen =
            mDialogs->chooseSaveFile(&mMain, mMain.AppSettings.SlideFolder, "show.sdx");
        if (chosen.isEmpty() || show.SlideCount == 0) return;
        name = withShowExtension(chosen.left(MaxPathLength));
        if (!QFileInfo::exists(name)) break;
        Tconfirmfrm& box = *ConfirmBox();
        QApplication::beep();
        box.Label1->setText("File already exists, overwrite older file?");
        box.Label2->clear();
        box.OfferCancel = false;
        box.InformationMode = false;
        const int answer = box.ask();
        if (answer == Tconfirmfrm::Yes) break;
        // Closing the question with the title-bar button abandons the save; No asks again.
        if (answer != Tconfirmfrm::No) return;
    }

    BusyCursor busy;
    const FileWriteResult written = writeShowDocument(toFsPath(name), show.records());
    if (!written.ok) {
        // The old document is untouched and the show keeps its unsaved state, so the close
        // question does not throw the work away.
        busy.restore();
        showError("The show could not be saved to \"" + name + "\": " +
                  QString::fromStdString(written.message));
        return;
    }
    show.StopRequested = true;
    show.ShowModified = false;
    mMain.Edit2->setText(name);
    mMain.AppSettings.SlideFolder = folderPart(name);
}

bool ShowFileCommands::LoadShowFile(const QString& path) {
    BusyCursor busy;
    const ShowDocumentRead read = readShowDocument(toFsPath(path));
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
    SlideShowList& show = mMain.Show;
    show.replaceAll(read.records);
    const int count = show.SlideCount;
    mMain.Edit2->setText(path);
    setCounter(QString("Read 0 of %1...").arg(count));

    ShowLoader loader(mMain, folderPart(path));
    loader.run([this, count](int done) {
        setCounter(QString("Read %1 of %2...").arg(done).arg(count));
    });
    scrollGridToShow(count);
    setCounter(counterText("Images: ", count));
    if (read.status == ShowDocumentStatus::Truncated) {
        busy.restore();
        showError(QString("The show \"%1\" is damaged: %2 of its %3 slides could be read.")
                      .arg(path)
                      .arg(count)
                      .arg(std::min(read.announcedCount, std::int32_t(MaxSlides))));
    }
    return true;
}

void ShowFileCommands::scrollGridToShow(int count) {
    OvcTable& grid = *mMain.OvcTable2;
    grid.setActiveCell(0, 0);
    grid.setTopRow(0);
    grid.setRowCount(rowsFor(count));
    grid.setTopRow(grid.rowCount() > 4 ? grid.rowCount() - 4 : 0);
    grid.refresh();
}

void ShowFileCommands::setCounter(const QString& text) {
    mMain.Label7->setText(text);
    mMain.Label7->repaint();
}

void ShowFileCommands::showError(const QString& text) {
    ConfirmBox()->showMessage("Error", text);
}

void ShowFileCommands::Edit2Enter() { LastShowPath = mMain.Edit2->text().trimmed(); }

void ShowFileCommands::Edit2Exit() { commitShowPath(); }

void ShowFileCommands::Edit2Return() {
    const QString typed = mMain.Edit2->text();
    commitShowPath();
    mMain.Edit2->setText(typed);
}

void ShowFileCommands::commitShowPath() {
    QLineEdit& box = *mMain.Edit2;
    const QString text = box.text().trimmed();
    box.setText(text);
    // Paths keep their letter case here, so only the same text counts as unchanged.
    if (text == LastShowPath) return;
    if (!QFileInfo(text).isFile()) {
        box.setText(LastShowPath);
        return;
    }
    SlideShowList& show = mMain.Show;
    if (show.SlideCount > 0) {
        show.ResetAfterClear = true;
        New();
        if (show.SlideCount > 0) return;
    }
    LoadShowFile(text);
    LastShowPath = text;
}

bool ShowFileCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mMain.Edit2 && !mInBoxHandler) {
        // Focus that moves to another window (a question, a menu) is not leaving the box.
        const auto reason = [event] { return static_cast<QFocusEvent*>(event)->reason(); };
        const bool windowSwitch = (event->type() == QEvent::FocusIn ||
                                   event->type() == QEvent::FocusOut) &&
                                  (reason() == Qt::ActiveWindowFocusReason ||
                                   reason() == Qt::PopupFocusReason);
        const QScopedValueRollback guard(mInBoxHandler, true);
        switch (windowSwitch ? QEvent::None : event->type()) {
        case QEvent::FocusIn: Edit2Enter(); break;
        case QEvent::FocusOut: Edit2Exit(); break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Edit2Return();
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
