#pragma once
// A main window with answered dialogs and questions, and small picture files in a sandbox.

#include "editor/shell/confirmdialog.h"
#include "editor/shell/mainwindow.h"
#include "editor/show/showfilecommands.h"
#include "tests/support/memorysettingsstore.h"
#include "model/showdocument.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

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

/// Records every question and answers from a script (No when the script runs out).
struct Question {
    QString title, label1, label2;
    bool cancelOffered;
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        main = std::make_unique<MainWindow>(store);
        box = new ConfirmDialog(main.get());
        setConfirmBox(box);
        main->setShowFileDialogs(&dialogs);
        ConfirmDialog::setAnswerer([this](ConfirmDialog& b) {
            questions.push_back({b.windowTitle(), b.messageLabel->text(), b.detailLabel->text(),
                                 !b.cancelButton->isHidden()});
            if (answers.empty()) return int(ConfirmDialog::No);
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override {
        ConfirmDialog::setAnswerer({});
        setConfirmBox(nullptr);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    /// A small solid picture file.
    QString makePicture(const QString& name, QSize size = {40, 30}) {
        QDir().mkpath(QFileInfo(path(name)).path());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path(name), "PNG"));
        return path(name);
    }

    QString makeFile(const QString& name, const QByteArray& bytes) {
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

    ShowFileCommands& commands() { return *main->showCommands(); }
    SlideShowList& show() { return main->Show; }
    QString imageOf(int position) {
        return QString::fromStdString(show().slide(position).ImageFile.str());
    }

    QTemporaryDir dir;
    MemorySettingsStore store;
    std::unique_ptr<MainWindow> main;
    ConfirmDialog* box = nullptr;
    ScriptedDialogs dialogs;
    std::deque<int> answers;
    std::vector<Question> questions;
};

} // namespace slidora::test
