#include "editor/show/showfilecommands.h"

#include "editor/document/showdocument.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/mainwindow.h"
#include "editor/show/addbyname.h"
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

ShowFileCommands::ShowFileCommands(MainWindow& main) : QObject(&main), mMain(main) {
    mMain.showPathEdit->installEventFilter(this);
}

ShowFileCommands& attachShowCommands(MainWindow& main) {
    auto* commands = new ShowFileCommands(main);
    QObject::connect(main.newShowAction, &QAction::triggered, commands, &ShowFileCommands::New);
    QObject::connect(main.clearAllAction, &QAction::triggered, commands, &ShowFileCommands::New);
    QObject::connect(main.openShowAction, &QAction::triggered, commands, &ShowFileCommands::Open);
    QObject::connect(main.openShowButton, &QToolButton::clicked, commands,
                     &ShowFileCommands::Open);
    QObject::connect(main.saveShowAsAction, &QAction::triggered, commands,
                     &ShowFileCommands::SaveShowFile);
    QObject::connect(main.saveAction, &QAction::triggered, commands, &ShowFileCommands::save);
    main.setCloseQuestion([commands] { return commands->confirmClose(); });
    QObject::connect(&main, &MainWindow::filesDropped, commands,
                     [&main](const QStringList& names) { addDroppedFiles(main, names); });
    QObject::connect(&main, &MainWindow::nameHandedOver, commands,
                     [&main](const QString& name) { receiveHandOffName(main, name); });
    return *commands;
}

bool ShowFileCommands::confirmClose() {
    const ShowDocument& document = mMain.document();
    if (!document.isModified() || document.slideCount() == 0) return true;
    EditorSession& session = mMain.session();
    session.stopRequested = false;
    session.resetAfterClear = false;
    New();
    session.resetAfterClear = true;
    // Saved, or answered No (the list is empty now); otherwise keep the window and the show.
    return session.stopRequested || document.slideCount() == 0;
}

int ShowFileCommands::askSaveChanges() {
    ConfirmDialog& box = *ConfirmBox();
    box.messageLabel->setText("Do you want to save the changes you made?");
    box.detailLabel->clear();
    const QString shown = mMain.showPathEdit->text().trimmed();
    if (!shown.isEmpty() && FileExtensionOf(shown) == ".sdx") {
        box.messageLabel->setText("Do you want to save the changes you made to");
        const QFontMetrics metrics(box.font());
        box.detailLabel->setText(shortenInMiddle('"' + mMain.showPathEdit->text() + "\"?",
                                            box.detailLabel->width(),
                                            [&](const QString& t) {
                                                return metrics.horizontalAdvance(t);
                                            }));
    }
    box.OfferCancel = true;
    box.InformationMode = false;
    box.DefaultAnswer = ConfirmDialog::Yes; // Enter keeps the work
    QApplication::beep();
    return box.ask();
}

void ShowFileCommands::New() {
    ShowDocument& document = mMain.document();
    EditorSession& session = mMain.session();
    if (document.isModified() && document.slideCount() > 0) {
        const int answer = askSaveChanges();
        if (answer == ConfirmDialog::Cancel) return;
        if (answer == ConfirmDialog::Yes) {
            // The question names the document: Yes writes it, as File > Save does; a show
            // without a document asks for a name.
            session.stopRequested = false;
            save();
            if (!session.stopRequested) return;
        }
    }
    document.reset({});
    document.setPath({});
    if (!session.resetAfterClear) return;
    resetEmptyShow();
}

void ShowFileCommands::resetEmptyShow() {
    mMain.document().setSpareTiles(blankScratch(), 20);
    TileTable& grid = *mMain.showGrid;
    grid.setActiveCell(0, 0);
    grid.setRowCount(1);
    grid.setTopRow(0);
    grid.refresh();
    mMain.update();
}

void ShowFileCommands::Open() {
    const ShowDocument& document = mMain.document();
    const QString chosen = mDialogs->chooseOpenFile(&mMain, mMain.settings().value().SlideFolder);
    if (chosen.isEmpty()) return;
    if (document.slideCount() > 0) {
        mMain.session().resetAfterClear = true;
        New();
        if (document.slideCount() > 0) return;
    }
    mMain.repaint();
    const QString name = withShowExtension(chosen.trimmed().left(MaxPathLength));
    LoadShowFile(name);
    mMain.settings().setSlideFolder(folderPart(name));
}

void ShowFileCommands::SaveShowFile() {
    const ShowDocument& document = mMain.document();
    QString name;
    // A show that has a document is offered under its own name, so Enter does not write a
    // second document beside it.
    const QString suggested = document.path().isEmpty() ? QStringLiteral("show.sdx")
                                                        : QFileInfo(document.path()).fileName();
    for (;;) {
        const QString chosen =
            mDialogs->chooseSaveFile(&mMain, mMain.settings().value().SlideFolder, suggested);
        if (chosen.isEmpty() || document.slideCount() == 0) return;
        name = withShowExtension(chosen.left(MaxPathLength));
        if (!QFileInfo::exists(name)) break;
        const int answer = askToOverwrite();
        if (answer == ConfirmDialog::Yes) break;
        // Closing the question with the title-bar button abandons the save; No asks again.
        if (answer != ConfirmDialog::No) return;
    }

    writeDocument(name);
}

void ShowFileCommands::save() {
    const ShowDocument& document = mMain.document();
    if (document.path().isEmpty()) {
        SaveShowFile();
        return;
    }
    if (document.slideCount() == 0) return;
    mMain.session().stopRequested = false;
    writeDocument(document.path());
}

bool ShowFileCommands::writeDocument(const QString& name) {
    ShowDocument& document = mMain.document();
    BusyCursor busy;
    const FileWriteResult written = writeShowDocument(toFsPath(name), document.records());
    if (!written.ok) {
        // The old document is untouched and the show keeps its unsaved state, so the close
        // question does not throw the work away.
        busy.restore();
        showError("The show could not be saved to \"" + name + "\": " +
                  QString::fromStdString(written.message));
        return false;
    }
    mMain.session().stopRequested = true;
    document.markSaved();
    setDocumentPath(name);
    mMain.settings().setSlideFolder(folderPart(name));
    return true;
}

void ShowFileCommands::setDocumentPath(const QString& path) {
    mMain.document().setPath(path);
    mMain.showPathEdit->setText(path);
    LastShowPath = path;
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
    ShowDocument& document = mMain.document();
    // The history goes with the old slides: no step of the old show may be undone on this one.
    document.reset(repairedRecords(read.records, folderPart(path)));
    const int count = document.slideCount();
    setDocumentPath(path);
    setCounter(QString("Read 0 of %1...").arg(count));

    ShowLoader loader(mMain);
    loader.run([this, count](int done) {
        setCounter(QString("Read %1 of %2...").arg(done).arg(count));
    });
    scrollGridToShow(count);
    setCounter(slideCounterText(count));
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
    TileTable& grid = *mMain.showGrid;
    grid.setActiveCell(0, 0);
    grid.setTopRow(0);
    grid.setRowCount(gridRowsFor(count));
    grid.setTopRow(grid.rowCount() > 4 ? grid.rowCount() - 4 : 0);
    grid.refresh();
}

void ShowFileCommands::setCounter(const QString& text) {
    mMain.slideCountLabel->setText(text);
    mMain.slideCountLabel->repaint();
}

void ShowFileCommands::showError(const QString& text) {
    ConfirmBox()->showMessage("Error", text);
}

void ShowFileCommands::showPathFocusIn() { LastShowPath = mMain.showPathEdit->text().trimmed(); }

void ShowFileCommands::showPathFocusOut() { commitShowPath(); }

void ShowFileCommands::showPathReturnPressed() {
    const QString typed = mMain.showPathEdit->text();
    commitShowPath();
    mMain.showPathEdit->setText(typed);
}

void ShowFileCommands::commitShowPath() {
    QLineEdit& box = *mMain.showPathEdit;
    const QString text = box.text().trimmed();
    box.setText(text);
    // Paths keep their letter case here, so only the same text counts as unchanged.
    if (text == LastShowPath) return;
    if (!QFileInfo(text).isFile()) {
        box.setText(LastShowPath);
        return;
    }
    const ShowDocument& document = mMain.document();
    if (document.slideCount() > 0) {
        mMain.session().resetAfterClear = true;
        New();
        if (document.slideCount() > 0) return;
    }
    LoadShowFile(text);
    LastShowPath = text;
}

bool ShowFileCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mMain.showPathEdit && !mInBoxHandler) {
        // Focus that moves to another window (a question, a menu) is not leaving the box.
        const auto reason = [event] { return static_cast<QFocusEvent*>(event)->reason(); };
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
