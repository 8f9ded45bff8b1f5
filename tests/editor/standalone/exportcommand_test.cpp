// The editor's stand-alone command on a main window: the target file, the overwrite question,
// the settings window, the status texts and the closing message.
#include "editor/shell/confirmdialog.h"
#include "editor/standalone/exportcommand.h"
#include "editor/standalone/exportdialog.h"
#include "standalonefixture.h"
#include "tests/editor/testeditor.h"

#include <QLabel>
#include <QSignalSpy>

#include <deque>

namespace slidora::test {
namespace {

// Takes the place of the file dialog: hands out the queued targets in order and records how often
// it was asked and with which folder and name.
class ScriptedTargets : public ExportFileDialog {
public:
    std::deque<QString> answers;
    int calls = 0;
    QString chooseTarget(QWidget*, const QString& folder, const QString& name) override {
        ++calls;
        lastFolder = folder;
        lastName = name;
        // An exhausted queue answers with an empty name, so a command that asks once more gets a
        // defined result; front() on an empty deque would be undefined.
        if (answers.empty()) return {};
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
    QString lastFolder, lastName;
};

// Sets up the export command on a real main window, with the file dialog and the settings window
// replaced by scripted answers so that no test waits for a user.
class ExportCommandTest : public StandaloneTest {
protected:
    void SetUp() override {
        // The base fixture goes first: the window, the data folder and the paths used below all
        // build on it.
        StandaloneTest::SetUp();
        makeMainWindow();
        settings = &main->exportDialog();
        settings->setDataFolder(QString::fromStdString(data().string()));
        command = new StandaloneExportCommand(
            {main->document(), main->settings(), main->session(), *main->slideCountLabel},
            *settings, targets, main->windowWidget());
        command->temporaryBase = QString::fromStdString(temporaryBase().string());
        // Replaces the wait for the settings window. The name is stored before the answer is
        // given, so an empty summaryName later proves that this step was never reached.
        command->confirmSettings = [this](ExportDialog& d) {
            summaryName = d.fileNameValue->text();
            return acceptSettings;
        };
        std::filesystem::create_directories(target().parent_path());
    }
    // Joins by hand with a slash, so out("") gives the folder with its trailing slash, the form in
    // which the slide folder is stored.
    QString out(const QString& name) const {
        return QString::fromStdString((root() / "out").string()) + "/" + name;
    }

    ExportDialog* settings = nullptr;
    StandaloneExportCommand* command = nullptr;
    ScriptedTargets targets;
    QString summaryName;
    bool acceptSettings = true;
};

TEST_F(ExportCommandTest, BuildsWithExeAddedAndReportsProgressInTheStatusLabel) {
    appendOpenedSlide(main->document(), slideFor("BLANK"));
    // This sound does not exist, yet the closing message further down has an empty second line: a
    // missing sound is not reported.
    appendOpenedSlide(main->document(), slideFor("BLANK", "/no/such/bell.wav"));
    main->slideCountLabel->setText("Images: 2");
    main->settings().update([&](Settings& s) { s.slideFolder = "/start/"; });
    // Without an extension, so .exe must be added. The same name then shows up in three forms:
    // Trip.exe on disk, lower case in the summary and TRIP.EXE in the bundle.
    targets.answers = {out("Trip")};
    // Must be connected before run(), because the texts are emitted while it works.
    QSignalSpy status(command, &StandaloneExportCommand::statusShown);
    command->run();

    EXPECT_EQ(targets.lastFolder, "/start/");
    EXPECT_EQ(targets.lastName, "show.exe");
    EXPECT_EQ(summaryName, out("trip.exe").toLower());
    ASSERT_TRUE(std::filesystem::exists(root() / "out" / "Trip.exe"));
    EXPECT_TRUE(readBundle(root() / "out" / "Trip.exe").members.count("TRIP.EXE"));
    QStringList texts;
    for (const auto& args : status) texts << args.at(0).toString();
    // One text for each slide, two for the bundle, and last the label's earlier text again,
    // followed by 34 spaces.
    EXPECT_EQ(texts, (QStringList{"Processing image 1 of 2...           ",
                                  "Processing image 2 of 2...           ",
                                  "Creating Stand-alone Slidora...               ",
                                  "Creating Stand-alone Slidora...done               ",
                                  "Images: 2" + QString(34, ' ')}));
    EXPECT_EQ(main->slideCountLabel->text(), "Images: 2" + QString(34, ' '));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Information");
    EXPECT_EQ(questions[0].label1, "Stand-alone Slidora created.");
    EXPECT_EQ(questions[0].label2, "");
    EXPECT_EQ(box->windowTitle(), "Confirm");
    // Only a successful build stores the folder of the chosen file; the failure test below checks
    // that it stays "/start/".
    EXPECT_EQ(main->settings().value().slideFolder, out(""));
    EXPECT_TRUE(main->windowWidget()->isEnabled());
    EXPECT_TRUE(temporaryBaseIsEmpty());
}

TEST_F(ExportCommandTest, OtherExtensionsAreKeptAndNoAsksAgain) {
    appendOpenedSlide(main->document(), slideFor("BLANK"));
    writeBytes(root() / "out" / "old.bin", text("old"));
    targets.answers = {out("old.bin"), out("old.bin")};
    // No leads back to the file dialog, which offers the same file again; Yes then lets the build
    // replace it.
    answers = {ConfirmDialog::No, ConfirmDialog::Yes};
    command->run();
    EXPECT_EQ(targets.calls, 2);
    // Guards the index below; the closing message is collected in the same list as the overwrite
    // questions.
    ASSERT_GE(questions.size(), 2u);
    EXPECT_EQ(questions[0].label1, "File already exists, overwrite older file?");
    // The stub can be read only if the old three bytes were replaced by a real bundle.
    EXPECT_EQ(readBundle(root() / "out" / "old.bin").stub, stubBytes());
    EXPECT_FALSE(std::filesystem::exists(root() / "out" / "old.bin.exe"));
}

TEST_F(ExportCommandTest, ClosingTheQuestionOrCancellingEndsWithoutABuild) {
    appendOpenedSlide(main->document(), slideFor("BLANK"));
    writeBytes(root() / "out" / "show.exe", text("old"));
    targets.answers = {out("show.exe")};
    // Cancel ends the command at once, unlike No, which asks for another file.
    answers = {ConfirmDialog::Cancel};
    command->run();
    EXPECT_EQ(targets.calls, 1); // the file dialog is not shown again
    EXPECT_EQ(readBytes(target()), text("old"));

    // The second run uses a new name, so no overwrite question comes up and the refused settings
    // window is what ends it.
    acceptSettings = false;
    targets.answers = {out("new.exe")};
    command->run();
    EXPECT_FALSE(std::filesystem::exists(root() / "out" / "new.exe"));
    EXPECT_EQ(questions.size(), 1u); // only the overwrite question
}

TEST_F(ExportCommandTest, EmptyShowAsksForTheFileAndThenDoesNothing) {
    targets.answers = {out("show.exe")};
    command->run();
    EXPECT_EQ(targets.calls, 1);
    // The settings window was never offered, so the command stopped between the file dialog and
    // that step.
    EXPECT_TRUE(summaryName.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(ExportCommandTest, FailureIsReportedAsAnErrorAndNeverAsCreated) {
    appendOpenedSlide(main->document(), slideFor("BLANK"));
    main->settings().update([&](Settings& s) { s.slideFolder = "/start/"; });
    // Fails at the bundle stage without writing a file; the reason given here must reach the user
    // in the second line.
    command->bundleWriter = [](const std::filesystem::path&, const std::filesystem::path&,
                               std::span<const BundleMember>) {
        return BundleResult{false, "the disk is full"};
    };
    targets.answers = {out("show.exe")};
    command->run();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Error");
    EXPECT_EQ(questions[0].label1, "Stand-alone Slidora could not be created.");
    EXPECT_TRUE(questions[0].label2.contains("the disk is full"))
        << questions[0].label2.toStdString();
    EXPECT_FALSE(std::filesystem::exists(target()));
    EXPECT_EQ(main->settings().value().slideFolder, "/start/");
    EXPECT_TRUE(main->windowWidget()->isEnabled());
}

TEST_F(ExportCommandTest, SkippedImagesAreNamedInTheMessage) {
    // A path that was never created: the build still succeeds, and the slide turns blank.
    appendOpenedSlide(main->document(), slideFor((root() / "gone.png").string()));
    targets.answers = {out("show.exe")};
    command->run();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].label1, "Stand-alone Slidora created.");
    EXPECT_EQ(questions[0].label2, "1 image could not be read and became a blank slide: " +
                                       QString::fromStdString((root() / "gone.png").string()) +
                                       " (slide 1).");
}

TEST(BuildSummary, CountsImagesAndSounds) {
    // The counts go by the text of the records: " BLANK " is trimmed and compared without regard
    // to case, and a sound of two spaces counts as none. That leaves two images and one sound in
    // four slides.
    const std::vector<TSlideRecord> slides{slideFor("/a.jpg", "/x.wav"), slideFor("blank"),
                                           slideFor(" BLANK ", "  "), slideFor("/b.bmp")};
    const BuildSummary s = summarizeShow(slides);
    EXPECT_EQ(s.totalSlides, 4);
    EXPECT_EQ(s.imageFiles, 2);
    EXPECT_EQ(s.audioFiles, 1);
}

} // namespace
} // namespace slidora::test
