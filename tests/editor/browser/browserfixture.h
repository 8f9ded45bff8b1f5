#pragma once
// A main window with its image browser and dialogs, answered questions, a clock that ends
// every wait at once, and picture files made in a sandbox at test time.

#include "editor/browser/imagebrowser.h"
#include "editor/browser/folderdialog.h"
#include "editor/browser/findimagedialog.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/mainwindow.h"
#include "editor/shell/waitwithmessages.h"
#include "editor/viewer/previewwindow.h"
#include "tests/support/fastclock.h"
#include "tests/support/memorysettingsstore.h"
#include "model/sliderecord.h"
#include "platform/table/tiletable.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

// Qt's QTRY_ macros report to Qt's test log, not to GoogleTest: these wait the same way and
// fail the test.
#define EXPECT_SOON(cond) EXPECT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, 5000)) << #cond
#define ASSERT_SOON(cond) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, 5000)) << #cond
#define EXPECT_EQ_SOON(a, b)                                                                    \
    do {                                                                                        \
        (void)QTest::qWaitFor([&] { return (a) == (b); }, 5000); /* checked just below */      \
        EXPECT_EQ(a, b);                                                                        \
    } while (false)

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace slidora::test {

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedCurrent = QDir::currentPath();
        store.values["IMAGE DIRECTORY"] = dir.path();
        main = std::make_unique<MainWindow>(store);
        box = new ConfirmDialog(main.get());
        setConfirmBox(box);
        srch = new FindImageDialog(main.get());
        select = new FolderDialog(main.get());
        preview = new PreviewWindow(main.get());
        browser = new ImageBrowser(*main, {srch, select, preview});
        browser->setTickClock(clock);
        ConfirmDialog::setAnswerer([this](ConfirmDialog& b) {
            messages << b.windowTitle() + ": " + b.messageLabel->text();
            return int(ConfirmDialog::No);
        });
    }
    void TearDown() override {
        ConfirmDialog::setAnswerer({});
        setConfirmBox(nullptr);
        // The window's own layout must outlive the command objects, whose removal it hears.
        for (QObject* child : main->findChildren<QObject*>(Qt::FindDirectChildrenOnly))
            if (!child->isWidgetType() && !qobject_cast<QLayout*>(child)) delete child;
        main.reset();
        QDir::setCurrent(savedCurrent);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QString folder(const QString& name) {
        EXPECT_TRUE(QDir().mkpath(path(name)));
        return path(name);
    }

    QString makePicture(const QString& name, QSize size = {40, 30}, const char* format = "PNG",
                        QColor colour = Qt::darkGreen) {
        QDir().mkpath(QFileInfo(path(name)).path());
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path(name), format));
        return path(name);
    }

    QString makeFile(const QString& name, const QByteArray& bytes = {}) {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }

    /// Reads `folderPath` into the list as a typed folder or the first activation does.
    void read(const QString& folderPath) {
        main->imageFolderEdit->setText(folderPath);
        browser->SkipFolderDialog = true;
        browser->chooseImageFolder();
        browser->SkipFolderDialog = false;
    }

    /// Shows the main window; its first activation lists the sandbox folder.
    void showWindow() {
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    TileTable& list() { return *main->imageList; }
    TileTable& grid() { return *main->showGrid; }
    QWidget* listViewport() { return list().viewport(); }
    QWidget* gridViewport() { return grid().viewport(); }
    QPoint rowCentre(int row) { return list().cellRect(row, 0).center(); }
    /// A point of the grid's viewport in the list's viewport coordinates.
    QPoint fromGrid(QPoint gridPos) {
        return listViewport()->mapFromGlobal(gridViewport()->mapToGlobal(gridPos));
    }

    void addSlides(int count) {
        const QString picture = makePicture("slides/s.png");
        for (int i = 0; i < count; ++i)
            main->Show.append(newSlideRecord(picture.toUtf8().toStdString(), {}));
        grid().setRowCount(count / 5 + 1);
    }

    /// Runs `action` on the next modal window once its own event loop runs.
    static void whenModal(std::function<void(QWidget&)> action) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            action(*modal);
            // A failed check inside the action must not leave the test waiting forever.
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
                dialog->reject();
        });
        timer->start();
    }

    /// A double click as the mouse makes it: press, release, double-click press, release.
    static void doubleClick(QWidget* widget, QPoint pos) {
        QTest::mousePress(widget, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
        QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    }

    QString files(int n) const { return "Files: " + QString::number(n) + QString(24, ' '); }

    QTemporaryDir dir;
    QString savedCurrent;
    MemorySettingsStore store;
    std::unique_ptr<MainWindow> main;
    ConfirmDialog* box = nullptr;
    FindImageDialog* srch = nullptr;
    FolderDialog* select = nullptr;
    PreviewWindow* preview = nullptr;
    ImageBrowser* browser = nullptr;
    FastClock clock;
    QStringList messages;
};

} // namespace slidora::test
