/*
 * Asks the main window to close over a two-slide show and checks what follows from the user's
 * answer. The fixture adds the slides and marks the document unsaved; the parameterised test then
 * scripts the answer and the save dialog before it calls confirmClose, since that call uses both
 * up. Afterwards it compares the verdict, the number of save dialogs and the show or file left
 * behind.
 */
#include "documentfixture.h"

namespace slidora::test {
namespace {

class CloseQuestion : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        appendOpenedSlide(main->document(), newSlideRecord(makePicture("a.png").toStdString(), {}));
        appendOpenedSlide(main->document(), newSlideRecord(makePicture("b.png").toStdString(), {}));
        markUnsaved(main->document());
    }
};

TEST_F(CloseQuestion, UnmodifiedShowClosesWithoutAsking) {
    main->document().markSaved();
    EXPECT_TRUE(main->confirmClose());
    EXPECT_TRUE(questions.empty());
}

struct CloseCase {
    const char* name;
    int answer;
    const char* saveAs; ///< the save dialog's answer, relative to the test folder; "" cancels
    bool closes;
    int saveDialogs;
    bool keepsTheShow; ///< slides and the modified mark still there
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseAnswers : public CloseQuestion, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseAnswers, DecideWhetherTheWindowClosesAndTheWorkIsKept) {
    const CloseCase& c = GetParam();
    answers = {c.answer};
    // With an empty saveAs the script stays empty, so a save dialog that does open returns an
    // empty name, which means cancelled.
    if (*c.saveAs) dialogs.saveAnswers = {path(c.saveAs)};
    EXPECT_EQ(main->confirmClose(), c.closes);
    EXPECT_EQ(dialogs.saveCalls, c.saveDialogs);
    if (c.keepsTheShow) {
        EXPECT_EQ(show().slideCount, 2);
        EXPECT_TRUE(main->document().isModified());
        EXPECT_TRUE(main->session().resetAfterClear);
    }
    if (*c.saveAs) {
        // File and verdict go together: nothing makes the folder "gone", so that save fails, no
        // file appears and the window stays open.
        EXPECT_EQ(QFileInfo::exists(path(c.saveAs)), c.closes) << c.saveAs;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloseAnswers,
    ::testing::Values(CloseCase{"cancel", ConfirmDialog::Cancel, "", false, 0, true},
                      CloseCase{"no", ConfirmDialog::No, "", true, 0, false},
                      CloseCase{"yesThenTheSaveDialogCancelled", ConfirmDialog::Yes, "", false,
                                1, true},
                      CloseCase{"yesThenAFailedSave", ConfirmDialog::Yes, "gone/show.sdx",
                                false, 1, true},
                      CloseCase{"yesThenASave", ConfirmDialog::Yes, "kept.sdx", true, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace slidora::test
