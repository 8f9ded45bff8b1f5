/*
 * Drives the show file commands through a main window: saving, starting a new show, opening by
 * dialog, by path box or by a direct load, and meeting damaged or foreign files. A typical test
 * scripts the dialogs and answers, runs a command, then checks the show, the file on disk, the
 * recorded questions and the path box. Scripts are used up from the front and must be set before
 * the command; a box without an answer left gets No, and a file dialog without one counts as
 * cancelled. A show without motion settings takes 23 bytes plus 824 for each slide.
 */
#include "documentfixture.h"
#include "editor/show/slidethumbs.h"
#include "platform/table/tiletable.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace slidora::test {
namespace {

class ShowFileCommandsTest : public DocumentTest {
protected:
    // Puts the slides straight into the document without going through a command. The names start
    // at p0.png on each call, so a second call in the same test would write the same picture files
    // again.
    void addSlides(int n) {
        for (int i = 0; i < n; ++i) {
            appendOpenedSlide(main->document(), newSlideRecord(makePicture(QString("p%1.png").arg(i)).toStdString(),
                                         {}));
        }
    }
};

TEST_F(ShowFileCommandsTest, SavedShowOfThreeSlidesIs2495BytesAndReadsBack) {
    addSlides(3);
    markUnsaved(main->document());
    // The name has no extension, so the save adds .sdx. The size checked below is 23 + 3 * 824 =
    // 2495 bytes.
    dialogs.saveAnswers = {path("party")};
    commands().saveShowFile();
    const QString saved = path("party.sdx");
    EXPECT_EQ(QFileInfo(saved).size(), 2495);
    EXPECT_TRUE(main->session().stopRequested);
    EXPECT_FALSE(main->document().isModified());
    EXPECT_EQ(main->showPathEdit->text(), saved);
    EXPECT_EQ(main->settings().value().slideFolder, dir.path() + "/");

    const auto read = readShowDocument(QFile::encodeName(saved).toStdString());
    ASSERT_EQ(read.records.size(), 3u);
    // The raw records are compared, so any byte that changed on its way through the file shows up,
    // not just a different path.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&read.records[i], &show().slide(i), SlideRecordSize), 0);
}

TEST_F(ShowFileCommandsTest, TypedExtensionsOtherThanNoneStay) {
    addSlides(1);
    dialogs.saveAnswers = {path("party.old")};
    commands().saveShowFile();
    EXPECT_TRUE(QFileInfo::exists(path("party.old")));
    EXPECT_FALSE(QFileInfo::exists(path("party.old.sdx")));
}

TEST_F(ShowFileCommandsTest, OverwriteQuestionOffersYesAndNoOnly) {
    addSlides(2);
    makeFile("show.sdx", "old");
    // No: the dialog comes back; the second name is new.
    dialogs.saveAnswers = {path("show.sdx"), path("other.sdx")};
    answers = {ConfirmDialog::No};
    commands().saveShowFile();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].label1, "File already exists, overwrite older file?");
    EXPECT_FALSE(questions[0].cancelOffered);
    EXPECT_EQ(dialogs.saveCalls, 2);
    // The file was made with the three bytes "old", so a size of 3 shows that the answer No left
    // it alone.
    EXPECT_EQ(QFileInfo(path("show.sdx")).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(path("other.sdx")));

    // The title-bar button: nothing is overwritten and the save is abandoned.
    dialogs.saveAnswers = {path("show.sdx")};
    answers = {ConfirmDialog::Cancel};
    // The save to other.sdx succeeded and set this flag. It is cleared by hand so that the check
    // below can tell that an abandoned save does not set it.
    main->session().stopRequested = false;
    commands().saveShowFile();
    EXPECT_EQ(QFileInfo(path("show.sdx")).size(), 3);
    EXPECT_FALSE(main->session().stopRequested);

    dialogs.saveAnswers = {path("show.sdx")};
    answers = {ConfirmDialog::Yes};
    commands().saveShowFile();
    EXPECT_EQ(QFileInfo(path("show.sdx")).size(), 23 + 2 * 824);
}

TEST_F(ShowFileCommandsTest, FailedSaveKeepsTheShowModifiedAndSaysSo) {
    addSlides(2);
    markUnsaved(main->document());
    // The folder "gone" is never made, so the file cannot be created and the save has to fail.
    dialogs.saveAnswers = {path("gone/show.sdx")};
    commands().saveShowFile();
    EXPECT_TRUE(main->document().isModified());
    EXPECT_FALSE(main->session().stopRequested);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Error");
    EXPECT_TRUE(questions[0].label1.contains("could not be saved"));
    // The error title holds only while the message is up; afterwards the box must read Confirm
    // again for the next question.
    EXPECT_EQ(box->windowTitle(), "Confirm");
}

TEST_F(ShowFileCommandsTest, NewAsksAboutThePathShownInTheBox) {
    addSlides(2);
    markUnsaved(main->document());
    // Only the text in the box counts for the question. Nothing was loaded from this path and the
    // file need not exist.
    main->showPathEdit->setText("/shows/trip.sdx");
    answers = {ConfirmDialog::Cancel};
    commands().newShow();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].label1, "Do you want to save the changes you made to");
    EXPECT_EQ(questions[0].label2, "\"/shows/trip.sdx\"?");
    EXPECT_TRUE(questions[0].cancelOffered);
    EXPECT_EQ(show().slideCount, 2) << "Cancel changes nothing";

    // An empty box and a name that is not an .sdx file both lead to the question without a path.
    for (const char* shown : {"", "/shows/trip.txt"}) {
        main->showPathEdit->setText(shown);
        // Scripted anew in each round, because an answer is used up when given. An empty script
        // would answer No, and newShow would then empty the show.
        answers = {ConfirmDialog::Cancel};
        commands().newShow();
        EXPECT_EQ(questions.back().label1, "Do you want to save the changes you made?");
        EXPECT_TRUE(questions.back().label2.isEmpty());
    }
}

TEST_F(ShowFileCommandsTest, NewShortensALongPathInTheMiddle) {
    addSlides(1);
    markUnsaved(main->document());
    // The 200 letters make the path too wide for the label, so its middle gives way to "..." while
    // the file name at the end stays readable.
    main->showPathEdit->setText("/" + QString(200, 'x') + "/trip.sdx");
    answers = {ConfirmDialog::Cancel};
    commands().newShow();
    const QString label2 = questions.at(0).label2;
    EXPECT_TRUE(label2.contains("..."));
    EXPECT_TRUE(label2.endsWith("trip.sdx\"?"));
    // The limit is a width in pixels and not a number of characters, so the text is measured in
    // the box's own font.
    EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(label2), box->detailLabel->width());
}

TEST_F(ShowFileCommandsTest, NewAnsweredNoEmptiesAndResetsTheShow) {
    addSlides(7);
    markUnsaved(main->document());
    main->showPathEdit->setText("/shows/trip.sdx");
    answers = {ConfirmDialog::No};
    commands().newShow();
    EXPECT_EQ(show().slideCount, 0);
    EXPECT_FALSE(main->document().isModified());
    EXPECT_EQ(main->slideCountLabel->text(), "Images: 0" + QString(24, ' '));
    // An empty show still keeps one row; seven slides at five to a row would need two.
    EXPECT_EQ(main->showGrid->rowCount(), 1);
    EXPECT_EQ(main->showPathEdit->text(), "/shows/trip.sdx") << "the box keeps its text";
    // Position 19 lies beyond the seven slides added here, yet its thumbnail must have the full
    // tile size too.
    EXPECT_EQ(show().thumb(19).size(), QSize(80, 70));
}

TEST_F(ShowFileCommandsTest, OpenCancelledOnAnUnchangedShowLeavesItAsItWas) {
    addSlides(3);
    main->document().markSaved();
    commands().openShow();
    EXPECT_EQ(show().slideCount, 3);
    EXPECT_TRUE(questions.empty());
}

TEST_F(ShowFileCommandsTest, OpenLoadsTilesAndCounter) {
    const QString doc =
        makeDocument("trip.sdx", {makePicture("a.png"), makePicture("b.png"), "BLANK"});
    markUnsaved(main->document());
    // The show is marked unsaved and `answers` is empty, so a question about saving would get No
    // and the opening would go on.
    dialogs.openAnswers = {path("trip")}; // the extension is added
    commands().openShow();
    EXPECT_EQ(show().slideCount, 3);
    EXPECT_FALSE(main->document().isModified());
    EXPECT_EQ(main->showPathEdit->text(), doc);
    EXPECT_EQ(main->slideCountLabel->text(), "Images: 3" + QString(24, ' '));
    EXPECT_EQ(show().thumb(0).size(), QSize(80, 70));
    EXPECT_EQ(main->settings().value().slideFolder, dir.path() + "/");
}

TEST_F(ShowFileCommandsTest, OpenedTilesMatchTheTilesOfAddedSlidesAndMarkOnlyExistingSounds) {
    QStringList pictures;
    // The sizes run from 40 by 300 for the first picture to 370 by 80 for the last, so tall,
    // nearly square and wide pictures are all compared.
    for (int i = 0; i < 12; ++i)
        pictures << makePicture(QString("s%1.png").arg(i), QSize(40 + 30 * i, 300 - 20 * i));
    const QString doc = makeDocument("many.sdx", pictures);
    {
        // makeDocument stores no sounds, so the records are read back, given one sound that exists
        // and one that does not, and written over the same file.
        auto read = readShowDocument(QFile::encodeName(doc).toStdString());
        read.records[0].AudioFile.assign(makeFile("here.wav", "RIFF").toStdString());
        read.records[1].AudioFile.assign("/nowhere/gone.wav");
        writeShowDocument(QFile::encodeName(doc).toStdString(), read.records);
    }
    ASSERT_TRUE(commands().loadShowFile(doc));
    ASSERT_EQ(show().slideCount, 12);
    for (int i = 0; i < 12; ++i) {
        // Slide 1 names a sound that is not on disk and must look like a slide without one, so
        // only slide 0 is compared with a tile that has a sound.
        const QString audio = i == 0 ? path("here.wav") : QString();
        EXPECT_EQ(show().thumb(i), main->thumbs().tileForFile(pictures[i], audio).tile) << i;
    }
}

TEST_F(ShowFileCommandsTest, MotionSettingsAndUnknownTagsSurviveOpenAndSave) {
    const QString doc = makeDocument("motion.sdx", {makePicture("a.png"), makePicture("b.png")});
    ShowExtension ext;
    ext.show.transition = {TransitionKind::Crossfade, 1500};
    // Entries go by slide position: slide 0 keeps the defaults, while slide 1 gets a pan and zoom
    // and a transition of its own.
    ext.slides.resize(2);
    ext.slides[1].panZoom = PanZoom{PanZoomMode::Auto, {}, {}};
    ext.slides[1].transition = Transition{TransitionKind::Iris, 700};
    // The tag has no meaning to the editor, so it must be carried along from opening to saving or
    // the files would differ.
    ext.unknownTags.push_back({{'N', 'E', 'X', 'T'}, {1, 2, 3}});
    {
        const auto read = readShowDocument(QFile::encodeName(doc).toStdString());
        writeShowDocument(QFile::encodeName(doc).toStdString(), read.records, ext);
    }
    // Read only after the extension was written, since this file, and not the one makeDocument
    // left, is what the second save must match byte for byte.
    QFile original(doc);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    ASSERT_TRUE(commands().loadShowFile(doc));
    EXPECT_EQ(main->document().showMotion(), ext.show);
    EXPECT_EQ(main->document().motion(1), ext.slides[1]);
    dialogs.saveAnswers = {path("again.sdx")};
    commands().saveShowFile();
    QFile again(path("again.sdx"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before) << "the same show saved again is the same file";
}

TEST_F(ShowFileCommandsTest, ShowWithoutMotionIsSavedAsItAlwaysWas) {
    addSlides(2);
    dialogs.saveAnswers = {path("plain.sdx")};
    commands().saveShowFile();
    // Without motion settings nothing follows the records: 23 + 2 * 824 = 1671 bytes.
    EXPECT_EQ(QFileInfo(path("plain.sdx")).size(), 23 + 2 * 824);
}

TEST_F(ShowFileCommandsTest, EmptyDocumentOpensAsAnEmptyShow) {
    const QString doc = makeDocument("empty.sdx", {});
    // With no slides only the 23 bytes ahead of the records remain, and that is still a valid
    // document.
    EXPECT_EQ(QFileInfo(doc).size(), 23);
    EXPECT_TRUE(commands().loadShowFile(doc));
    EXPECT_EQ(show().slideCount, 0);
    EXPECT_EQ(main->slideCountLabel->text(), "Images: 0" + QString(24, ' '));
}

TEST_F(ShowFileCommandsTest, HeaderAnnouncing700SlidesGives500) {
    const QString picture = makePicture("a.png");
    // All 700 records really are in the file, so the limit of 500 comes from loading and not from
    // a short file. The 200 left over are dropped without a question.
    std::vector<TSlideRecord> records(700, newSlideRecord(picture.toStdString(), {}));
    std::vector<std::uint8_t> bytes = serializeShowDocument(records);
    makeFile("big.sdx", QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(commands().loadShowFile(path("big.sdx")));
    EXPECT_EQ(show().slideCount, 500);
    // Five slides to a row make 500 / 5 = 100 rows, and the top row shows that the grid was
    // scrolled down towards the end.
    EXPECT_EQ(main->showGrid->rowCount(), 100);
    EXPECT_EQ(main->showGrid->topRow(), 96);
    EXPECT_TRUE(questions.empty());
}

TEST_F(ShowFileCommandsTest, NotAShowDocumentIsRefusedAndTheShowStays) {
    addSlides(2);
    makeFile("notes.txt", "just some text, no header at all");
    // A direct load refuses the file before the show is touched, so both slides survive. Enter in
    // the path box behaves differently: there the show is emptied first.
    EXPECT_FALSE(commands().loadShowFile(path("notes.txt")));
    EXPECT_EQ(show().slideCount, 2);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].label1, "Invalid Slidora File!");
    EXPECT_EQ(questions[0].title, "Error");
    EXPECT_EQ(box->windowTitle(), "Confirm");
}

TEST_F(ShowFileCommandsTest, TruncatedDocumentLoadsWhatItHoldsAndSaysItIsDamaged) {
    std::vector<TSlideRecord> records(3, newSlideRecord(makePicture("a.png").toStdString(), {}));
    std::vector<std::uint8_t> bytes = serializeShowDocument(records);
    // Leaves 947 bytes: the header, one whole record and 100 bytes of the second. The partial
    // record is dropped, and the load still returns true.
    bytes.resize(23 + 824 + 100);
    makeFile("cut.sdx", QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(commands().loadShowFile(path("cut.sdx")));
    EXPECT_EQ(show().slideCount, 1);
    EXPECT_EQ(main->slideCountLabel->text(), "Images: 1" + QString(24, ' '));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].label1.contains("damaged"));
}

TEST_F(ShowFileCommandsTest, MovedDocumentFindsItsPicturesBesideIt) {
    makePicture("moved/a.png");
    // PNG data under a sound's name will do, as this test only needs the file to be found by its
    // name.
    makePicture("moved/sound.wav");
    makePicture("elsewhere/c.png");
    // Stored paths from another machine, one in the Windows form.
    const QString doc = makeDocument("moved/trip.sdx", {"/old/disk/a.png", "C:\\Shows\\a.png",
                                                        "/old/disk/c.png"});
    {
        auto read = readShowDocument(QFile::encodeName(doc).toStdString());
        read.records[0].AudioFile.assign("D:\\sounds\\sound.wav");
        read.records[1].AudioFile.assign("/nowhere/missing.wav");
        writeShowDocument(QFile::encodeName(doc).toStdString(), read.records);
    }
    ASSERT_TRUE(commands().loadShowFile(doc));
    EXPECT_EQ(imageOf(0), path("moved/a.png"));
    EXPECT_EQ(imageOf(1), path("moved/a.png"));
    EXPECT_EQ(imageOf(2), "BLANK") << "pictures kept in another folder are not found";
    EXPECT_EQ(QString::fromStdString(show().slide(0).AudioFile.str()), path("moved/sound.wav"));
    // A sound that is not found keeps its stored path, whereas a picture that is not found becomes
    // BLANK.
    EXPECT_EQ(show().slide(1).AudioFile.str(), "/nowhere/missing.wav");

    dialogs.saveAnswers = {path("moved/again.sdx")};
    commands().saveShowFile();
    const auto read = readShowDocument(QFile::encodeName(path("moved/again.sdx")).toStdString());
    // Saving writes the path where the picture was found and not the one stored before, so the new
    // document names the moved folder.
    EXPECT_EQ(QString::fromStdString(read.records.at(0).ImageFile.str()), path("moved/a.png"));
}

TEST_F(ShowFileCommandsTest, EnterOnAMissingPathKeepsTheTextAndLeavingPutsThePreviousBack) {
    main->windowWidget()->show();
    main->showPathEdit->setText("/shows/current.sdx");
    main->showPathEdit->setFocus();
    QTest::qWait(0);
    // Called while the box still holds the current path, because that is the text that leaving the
    // box puts back.
    commands().showPathFocusIn();
    main->showPathEdit->setText("/no/such/show.sdx");
    QTest::keyClick(main->showPathEdit, Qt::Key_Return);
    EXPECT_EQ(main->showPathEdit->text(), "/no/such/show.sdx");
    EXPECT_TRUE(questions.empty());
    commands().showPathFocusOut();
    EXPECT_EQ(main->showPathEdit->text(), "/shows/current.sdx");
}

TEST_F(ShowFileCommandsTest, EnterOnANonShowFileEmptiesTheShowThenReportsIt) {
    addSlides(2);
    markUnsaved(main->document());
    const QString notes = makeFile("notes.txt", "hello");
    commands().showPathFocusIn();
    main->showPathEdit->setText(notes);
    // Two boxes come in this order: the save question, where No lets the show be emptied, and then
    // the error message, which takes an answer from the script as well.
    answers = {ConfirmDialog::No, ConfirmDialog::No};
    commands().showPathReturnPressed();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].label1, "Do you want to save the changes you made?");
    EXPECT_EQ(questions[1].label1, "Invalid Slidora File!");
    EXPECT_EQ(show().slideCount, 0);
    EXPECT_EQ(main->showPathEdit->text(), notes);
}

TEST_F(ShowFileCommandsTest, TypingAShowPathOpensIt) {
    const QString doc = makeDocument("typed.sdx", {makePicture("t.png")});
    commands().showPathFocusIn();
    // The blanks around the path must be trimmed before the file is looked up; lastShowPath below
    // holds the trimmed form.
    main->showPathEdit->setText("  " + doc + " ");
    commands().showPathReturnPressed();
    EXPECT_EQ(show().slideCount, 1);
    EXPECT_EQ(commands().lastShowPath, doc);
}

} // namespace
} // namespace slidora::test
