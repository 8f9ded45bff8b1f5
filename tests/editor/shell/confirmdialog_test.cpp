#include "editor/shell/confirmdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace slidora {
namespace {

struct LayoutCase {
    bool informationMode;
    bool offerCancel;
    bool largeFonts;
    int width;
    int noX;
    const char* noCaption;
    bool yesShown;
    bool cancelShown;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << (c.informationMode ? "information" : "question") << (c.offerCancel ? "+cancel" : "")
        << (c.largeFonts ? " large fonts" : "");
}

class ConfirmLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ConfirmLayout, ButtonsAndWidthFollowTheOptions) {
    const LayoutCase& c = GetParam();
    ConfirmDialog box;
    box.InformationMode = c.informationMode;
    box.OfferCancel = c.offerCancel;
    box.prepareForShow(c.largeFonts);
    EXPECT_EQ(box.width(), c.width);
    EXPECT_EQ(box.noButton->x(), c.noX);
    EXPECT_EQ(box.noButton->text(), c.noCaption);
    EXPECT_EQ(!box.yesButton->isHidden(), c.yesShown);
    EXPECT_EQ(!box.cancelButton->isHidden(), c.cancelShown);
    EXPECT_EQ(box.detailLabel->width(), 393);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfirmLayout,
    ::testing::Values(LayoutCase{false, true, false, 406, 168, "&No", true, true},
                      LayoutCase{false, true, true, 498, 207, "&No", true, true},
                      LayoutCase{false, false, false, 326, 168, "&No", true, false},
                      LayoutCase{false, false, true, 386, 207, "&No", true, false},
                      // Information mode drops Cancel even when it was offered.
                      LayoutCase{true, true, false, 326, 132, "&OK", false, false},
                      LayoutCase{true, true, true, 386, 146, "&OK", false, false}));

TEST(ConfirmBox, InformationModeClearsOfferCancelAndNextQuestionRestoresYes) {
    ConfirmDialog box;
    box.InformationMode = true;
    box.prepareForShow(false);
    EXPECT_FALSE(box.OfferCancel);
    box.InformationMode = false;
    box.OfferCancel = true;
    box.prepareForShow(false);
    EXPECT_FALSE(box.yesButton->isHidden());
    EXPECT_EQ(box.noButton->text(), "&No");
}

TEST(ConfirmBox, ButtonsGiveTheirResultsAndTheTitleBarGivesCancel) {
    ConfirmDialog box;
    const std::pair<QPushButton*, int> buttons[] = {
        {box.yesButton, ConfirmDialog::Yes}, {box.noButton, ConfirmDialog::No},
        {box.cancelButton, ConfirmDialog::Cancel}};
    for (const auto& [button, expected] : buttons) {
        QTimer::singleShot(0, button, &QPushButton::click);
        EXPECT_EQ(box.ask(), expected);
    }
    QTimer::singleShot(0, &box, &QWidget::close);
    EXPECT_EQ(box.ask(), ConfirmDialog::Cancel);
}

TEST(ConfirmBox, MessageUsesItsCaptionThenTitleGoesBackToConfirm) {
    ConfirmDialog box;
    QString seenTitle;
    ConfirmDialog::setAnswerer([&](ConfirmDialog& b) {
        seenTitle = b.windowTitle();
        EXPECT_EQ(b.messageLabel->text(), "Invalid Slidora File!");
        EXPECT_TRUE(b.detailLabel->text().isEmpty());
        return int(ConfirmDialog::No);
    });
    box.detailLabel->setText("left over");
    box.showMessage("Error", "Invalid Slidora File!");
    ConfirmDialog::setAnswerer({});
    EXPECT_EQ(seenTitle, "Error");
    EXPECT_EQ(box.windowTitle(), "Confirm");
}

} // namespace
} // namespace slidora
