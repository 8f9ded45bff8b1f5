// Work is never lost without a question: every way of adding a slide goes into the show that
// Save writes, the close question offers saving by default, and Open changes nothing until a
// document is chosen.
#include "documentfixture.h"

#include "editor/show/addbyname.h"

#include <QLineEdit>

namespace slidora::test {
namespace {

class KeptWork : public DocumentTest {
protected:
    /// A three-slide document, opened.
    QString openThreeSlideShow() {
        const QString doc = makeDocument(
            "show.sdx", {makePicture("a.png"), makePicture("b.png"), makePicture("c.png")});
        EXPECT_TRUE(commands().loadShowFile(doc));
        return doc;
    }
    // Reads the document back from disk, so the count tells what a save wrote and not what the
    // window holds.
    int slidesIn(const QString& doc) {
        return int(readShowDocument(QFile::encodeName(doc).toStdString()).records.size());
    }
};

TEST_F(KeptWork, AHandedOverSlideIsSavedOverTheSameDocument) {
    const QString doc = openThreeSlideShow();
    main->slideAdder().receiveHandOffName(makePicture("d.png"));
    ASSERT_EQ(show().slideCount, 4);
    // The save dialog takes the focus from the show-path box on its way.
    commands().showPathFocusOut();
    dialogs.saveAnswers = {doc};
    answers = {ConfirmDialog::Yes}; // overwrite
    commands().saveShowFile();
    EXPECT_EQ(show().slideCount, 4);
    EXPECT_EQ(slidesIn(doc), 4);
    // Loading the file again makes the last check look at what was saved. Positions start at 0, so
    // 3 is the slide handed over.
    ASSERT_TRUE(commands().loadShowFile(doc));
    EXPECT_EQ(imageOf(3), path("d.png"));
}

TEST_F(KeptWork, SaveWritesTheCurrentDocumentWithoutADialog) {
    const QString doc = openThreeSlideShow();
    // [*] is Qt's place for the modified mark. windowTitle() returns it unexpanded, so the mark
    // itself has to be checked through isWindowModified.
    EXPECT_EQ(main->windowWidget()->windowTitle(), "show.sdx[*] \u2013 Tolvane Slidora");
    main->slideAdder().addDroppedFiles({makePicture("d.png")});
    EXPECT_TRUE(main->windowWidget()->isWindowModified());
    commands().save();
    EXPECT_EQ(dialogs.saveCalls, 0);
    EXPECT_EQ(slidesIn(doc), 4);
    EXPECT_FALSE(main->windowWidget()->isWindowModified());
    commands().newShow();
    EXPECT_EQ(main->windowWidget()->windowTitle(), "Tolvane Slidora");
}

TEST_F(KeptWork, AddedSlidesAreAskedAboutBeforeClosingWithSaveAsTheDefault) {
    const std::vector<std::function<void()>> edits = {
        [&] { main->slideAdder().receiveHandOffName(makePicture("h.png")); },
        [&] { main->slideAdder().addDroppedFiles({makePicture("d.png")}); },
        [&] { main->processCommandLine({makePicture("c.png")}); },
    };
    bool yesIsDefault = false;
    // Takes the place of the fixture's answerer, so `answers` plays no part here and the question
    // has to be recorded by hand. The default button is read while the box is being asked.
    ConfirmDialog::setAnswerer([&](ConfirmDialog& b) {
        questions.push_back({b.windowTitle(), b.messageLabel->text(), {}, true});
        yesIsDefault = b.yesButton->isDefault() && !b.noButton->isDefault();
        return int(ConfirmDialog::Cancel);
    });
    for (const auto& edit : edits) {
        // From the second round on, the last edit is still unsaved and this answerer cancels
        // whatever it is asked. Without markSaved, newShow would be cancelled too and the old
        // slides would stay.
        main->document().markSaved();
        commands().newShow();
        questions.clear();
        yesIsDefault = false;
        edit();
        EXPECT_FALSE(main->confirmClose());
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_TRUE(yesIsDefault);
    }
}

TEST_F(KeptWork, OverwritingKeepsNoAsTheDefault) {
    openThreeSlideShow();
    // show.sdx is already on disk from the call above, so choosing it brings up the overwrite
    // question. One name is enough, because Cancel abandons the save instead of asking for
    // another.
    dialogs.saveAnswers = {path("show.sdx")};
    bool noIsDefault = false;
    ConfirmDialog::setAnswerer([&](ConfirmDialog& b) {
        noIsDefault = b.noButton->isDefault() && !b.yesButton->isDefault();
        return int(ConfirmDialog::Cancel);
    });
    commands().saveShowFile();
    EXPECT_TRUE(noIsDefault);
}

TEST_F(KeptWork, CancellingOpenLeavesTheShowAsItWas) {
    const QString doc = openThreeSlideShow();
    main->slideAdder().receiveHandOffName(makePicture("d.png"));
    commands().openShow(); // the open dialog is cancelled
    // The show has unsaved work, yet no question may come: the open dialog runs first, and
    // cancelling it puts nothing at risk.
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(show().slideCount, 4);
    EXPECT_TRUE(main->document().isModified());
    EXPECT_EQ(main->showPathEdit->text(), doc);
}

TEST_F(KeptWork, YesToTheCloseQuestionWritesTheOpenDocumentUnderItsName) {
    const QString doc = makeDocument("trip.sdx", {makePicture("a.png"), makePicture("b.png")});
    ASSERT_TRUE(commands().loadShowFile(doc));
    commands().showPathFocusOut();
    main->slideAdder().receiveHandOffName(makePicture("c.png"));
    answers = {ConfirmDialog::Yes};
    EXPECT_TRUE(main->confirmClose());
    EXPECT_EQ(dialogs.saveCalls, 0);
    EXPECT_EQ(slidesIn(doc), 3);
    // Saving under another name starts from the document's own.
    ASSERT_TRUE(commands().loadShowFile(doc));
    // No save answer is scripted, so this dialog counts as cancelled. The call count and the
    // suggested name are recorded before it answers.
    commands().saveShowFile();
    EXPECT_EQ(dialogs.saveCalls, 1);
    EXPECT_EQ(dialogs.suggestedName, "trip.sdx");
}

TEST_F(KeptWork, EveryNameThatCamerasWriteIsAddedByName) {
    QStringList names;
    // The content decides how a picture decodes; these are names only.
    const char* const extensions[] = {"jpeg", "JPE", "jfif", "tiff", "HEIC", "heif", "avif", "webp"};
    for (const char* ext : extensions) names << makePicture(QString("photo.%1").arg(ext));
    // makePicture writes PNG data whatever the name, so only the extension could keep a file out.
    // Eight names in mixed case must give eight slides.
    main->processCommandLine(names);
    EXPECT_EQ(show().slideCount, 8);
}

} // namespace
} // namespace slidora::test
