#pragma once
// The ground of every test that drives the editor: an in-memory settings store,
// a sandbox folder with small picture files written at test time, a confirm box whose
// questions are recorded and answered from a script, open and save dialogs that answer from a
// script too, and a way to answer the modal dialogs a command opens. The window fixtures of
// the editor's folders derive from it.

#include "editor/shell/confirmdialog.h"
#include "editor/show/showfilecommands.h"
#include "model/showdocument.h"
#include "tests/editor/testeditor.h"
#include "tests/support/memorysettingsstore.h"
#include "tests/support/openedshow.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

/// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace slidora::test {

/// Open and save dialogs that return prepared answers ("" = cancelled) and count calls.
class ScriptedDialogs : public ShowFileDialogs {
public:
    std::deque<QString> openAnswers, saveAnswers;
    int saveCalls = 0;
    QString suggestedName; ///< the file name the last save dialog offered
    QString chooseOpenFile(QWidget*, const QString&) override { return next(openAnswers); }
    QString chooseSaveFile(QWidget*, const QString&, const QString& suggested) override {
        ++saveCalls;
        suggestedName = suggested;
        return next(saveAnswers);
    }

private:
    static QString next(std::deque<QString>& answers) {
        if (answers.empty()) return {};
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
};

/// A question the confirm box was asked, as the user would have read it.
struct Question {
    QString title, label1, label2;
    bool cancelOffered;
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override {
        ConfirmDialog::setAnswerer({});
        setConfirmBox(nullptr);
    }

    /// Puts the editor together over `store`. Every question of its confirm box is recorded
    /// (in `questions`, and as "title: text" in `messages`), shown to `onQuestion`, and
    /// answered with the next of `answers`, No when they run out.
    void makeMainWindow() {
        main = std::make_unique<TestEditor>(store);
        showCommands = &main->showCommands();
        box = &main->confirmDialog();
        answerQuestions();
    }

    /// Answers the confirm box from the script, whichever main window asks.
    void answerQuestions() {
        ConfirmDialog::setAnswerer([this](ConfirmDialog& b) {
            questions.push_back({b.windowTitle(), b.messageLabel->text(), b.detailLabel->text(),
                                 !b.cancelButton->isHidden()});
            messages << b.windowTitle() + ": " + b.messageLabel->text();
            if (onQuestion) onQuestion(b);
            if (answers.empty()) return int(ConfirmDialog::No);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }

    /// Shows the main window and waits until it is active.
    void showWindow() {
        main->windowWidget()->show();
        main->windowWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main->windowWidget()));
        // The first activation lists the image folder on a worker.
        ASSERT_TRUE(waitForListing());
    }

    /// Waits until the folder listing has no read under way; false at the deadline.
    bool waitForListing(int deadlineMs = 5000) {
        QElapsedTimer clock;
        clock.start();
        while (main->listing().isReading() && clock.elapsed() < deadlineMs)
            QTest::qWait(5);
        return !main->listing().isReading();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    /// A small solid picture file in the sandbox; folders on the way are made.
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

    /// A show document whose slides name `images` (stored as given).
    QString makeDocument(const QString& name, const QStringList& images) {
        std::vector<TSlideRecord> records;
        for (const QString& image : images) {
            const QByteArray bytes = image.toUtf8();
            records.push_back(newSlideRecord(bytes.toStdString(), {}));
        }
        const auto written =
            writeShowDocument(QFile::encodeName(path(name)).toStdString(), records);
        EXPECT_TRUE(written.ok) << written.message;
        return path(name);
    }

    /// Runs `action` on the next modal window once its own event loop runs; a dialog the
    /// action leaves open is rejected, so a failed check never leaves the test waiting. A
    /// watch whose window never came ends with the test, not in the next one.
    void whenModal(std::function<void(QWidget&)> action) {
        auto* timer = new QTimer(&modalWatches);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, action] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            action(*modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
                dialog->reject();
        });
        timer->start();
    }

    QTemporaryDir dir;
    MemorySettingsStore store;
    std::unique_ptr<TestEditor> main;
    ShowFileCommands* showCommands = nullptr; ///< owned by the editor
    ConfirmDialog* box = nullptr;             ///< owned by the editor
    std::deque<int> answers;
    std::vector<Question> questions;
    QStringList messages;
    std::function<void(ConfirmDialog&)> onQuestion;
    QObject modalWatches; ///< owns the timers of whenModal
};

} // namespace slidora::test
