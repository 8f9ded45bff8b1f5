#include "documentfixture.h"

namespace slidora::test {
namespace {

class CloseQuestion : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        show().append(newSlideRecord(makePicture("a.png").toStdString(), {}));
        show().append(newSlideRecord(makePicture("b.png").toStdString(), {}));
        show().ShowModified = true;
    }
};

TEST_F(CloseQuestion, UnmodifiedShowClosesWithoutAsking) {
    show().ShowModified = false;
    EXPECT_TRUE(main->confirmClose());
    EXPECT_TRUE(questions.empty());
}

TEST_F(CloseQuestion, CancelKeepsTheWindowAndTheShow) {
    answers = {ConfirmDialog::Cancel};
    EXPECT_FALSE(main->confirmClose());
    EXPECT_EQ(show().SlideCount, 2);
    EXPECT_TRUE(show().ShowModified);
    EXPECT_TRUE(show().ResetAfterClear);
}

TEST_F(CloseQuestion, NoClosesWithoutSaving) {
    answers = {ConfirmDialog::No};
    EXPECT_TRUE(main->confirmClose());
    EXPECT_EQ(dialogs.saveCalls, 0);
}

TEST_F(CloseQuestion, YesThenACancelledSaveDialogKeepsTheWindowOpen) {
    answers = {ConfirmDialog::Yes};
    EXPECT_FALSE(main->confirmClose());
    EXPECT_EQ(dialogs.saveCalls, 1);
    EXPECT_EQ(show().SlideCount, 2);
}

TEST_F(CloseQuestion, YesThenAFailedSaveKeepsTheWindowOpen) {
    answers = {ConfirmDialog::Yes};
    dialogs.saveAnswers = {path("gone/show.sdx")};
    EXPECT_FALSE(main->confirmClose());
    EXPECT_EQ(show().SlideCount, 2);
    EXPECT_TRUE(show().ShowModified);
}

TEST_F(CloseQuestion, YesThenASaveCloses) {
    answers = {ConfirmDialog::Yes};
    dialogs.saveAnswers = {path("kept.sdx")};
    EXPECT_TRUE(main->confirmClose());
    EXPECT_TRUE(QFileInfo::exists(path("kept.sdx")));
}

} // namespace
} // namespace slidora::test
