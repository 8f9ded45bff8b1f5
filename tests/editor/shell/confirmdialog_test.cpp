/*
 * Runs ConfirmDialog with nobody at the screen and checks its layout, its results and its
 * messages. Some tests set the options and call prepareForShow directly. Others let the box run
 * and queue a click on a zero timer, or install an answerer that receives the dialog and returns
 * the result in place of a user. The answerer is set on the class, not on one box, so it is shared
 * by the whole program, and each test that installs one clears it again with an empty function.
 */
#include "editor/shell/confirmdialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace slidora {
namespace {

// One row of options with the layout they must give. The x and caption belong to noButton even in
// information mode, where that same button serves as OK.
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

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// LayoutCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << (c.informationMode ? "information" : "question") << (c.offerCancel ? "+cancel" : "")
        << (c.largeFonts ? " large fonts" : "");
}

class ConfirmLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ConfirmLayout, ButtonsAndWidthFollowTheOptions) {
    const LayoutCase& c = GetParam();
    ConfirmDialog box;
    box.informationMode = c.informationMode;
    box.offerCancel = c.offerCancel;
    // The options must be set before this call, which turns them into sizes, captions and hidden
    // buttons.
    box.prepareForShow(c.largeFonts);
    EXPECT_EQ(box.width(), c.width);
    EXPECT_EQ(box.noButton->x(), c.noX);
    EXPECT_EQ(box.noButton->text(), c.noCaption);
    // The box itself is not shown here, so isVisible would be false for every button. isHidden
    // tells whether the button was hidden explicitly.
    EXPECT_EQ(!box.yesButton->isHidden(), c.yesShown);
    EXPECT_EQ(!box.cancelButton->isHidden(), c.cancelShown);
    EXPECT_EQ(box.detailLabel->width(), 393);
}

// Without Cancel the box gets narrower while No stays in place: 406 becomes 326 with No at 168,
// and with large fonts 498 becomes 386 with No at 207. Information mode keeps the narrow widths
// and moves the single button instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfirmLayout,
    ::testing::Values(LayoutCase{false, true, false, 406, 168, "&No", true, true},
                      LayoutCase{false, true, true, 498, 207, "&No", true, true},
                      LayoutCase{false, false, false, 326, 168, "&No", true, false},
                      LayoutCase{false, false, true, 386, 207, "&No", true, false},
                      // Information mode drops Cancel even when it was offered.
                      LayoutCase{true, true, false, 326, 132, "&OK", false, false},
                      LayoutCase{true, true, true, 386, 146, "&OK", false, false}));

TEST(confirmBox, InformationModeClearsOfferCancelAndNextQuestionRestoresYes) {
    ConfirmDialog box;
    box.informationMode = true;
    box.prepareForShow(false);
    EXPECT_FALSE(box.offerCancel);
    // The same box is used again, so the second preparation has to bring back what information
    // mode took away: the Yes button and the "&No" caption.
    box.informationMode = false;
    box.offerCancel = true;
    box.prepareForShow(false);
    EXPECT_FALSE(box.yesButton->isHidden());
    EXPECT_EQ(box.noButton->text(), "&No");
}

TEST(confirmBox, ButtonsGiveTheirResultsAndTheTitleBarGivesCancel) {
    ConfirmDialog box;
    const std::pair<QPushButton*, int> buttons[] = {
        {box.yesButton, ConfirmDialog::Yes}, {box.noButton, ConfirmDialog::No},
        {box.cancelButton, ConfirmDialog::Cancel}};
    for (const auto& [button, expected] : buttons) {
        // The click is queued before ask() because ask() returns only once it has an answer; the
        // timer fires as soon as its event loop runs.
        QTimer::singleShot(0, button, &QPushButton::click);
        EXPECT_EQ(box.ask(), expected);
    }
    QTimer::singleShot(0, &box, &QWidget::close);
    EXPECT_EQ(box.ask(), ConfirmDialog::Cancel);
}

TEST(confirmBox, MessageUsesItsCaptionThenTitleGoesBackToConfirm) {
    ConfirmDialog box;
    QString seenTitle;
    // The title and texts are checked inside the answerer, while the message is up. After
    // showMessage returns the title already reads "Confirm" again.
    ConfirmDialog::setAnswerer([&](ConfirmDialog& b) {
        seenTitle = b.windowTitle();
        EXPECT_EQ(b.messageLabel->text(), "Invalid Slidora File!");
        EXPECT_TRUE(b.detailLabel->text().isEmpty());
        return int(ConfirmDialog::No);
    });
    // Text from an earlier question is planted here to prove that showMessage empties the detail
    // label.
    box.detailLabel->setText("left over");
    box.showMessage("Error", "Invalid Slidora File!");
    ConfirmDialog::setAnswerer({});
    EXPECT_EQ(seenTitle, "Error");
    EXPECT_EQ(box.windowTitle(), "Confirm");
}

struct LongMessageCase {
    const char* name;
    QString message;
};

void PrintTo(const LongMessageCase& c, std::ostream* os) { *os << c.name; }

class ConfirmLongMessage : public ::testing::TestWithParam<LongMessageCase> {};

TEST_P(ConfirmLongMessage, IsShownWholeInsideTheWindow) {
    ConfirmDialog box;
    QRect label, window, screen = QGuiApplication::primaryScreen()->availableGeometry();
    int buttonsTop = 0;
    // The geometry is copied out while the message is up, because the box is back in its smallest
    // layout once showMessage returns.
    ConfirmDialog::setAnswerer([&](ConfirmDialog& b) {
        label = b.messageLabel->geometry();
        window = b.rect();
        buttonsTop = b.noButton->y();
        return int(ConfirmDialog::No);
    });
    box.showMessage("Error", GetParam().message);
    ConfirmDialog::setAnswerer({});
    EXPECT_TRUE(window.contains(label)) << "label " << label.width() << "x" << label.height()
                                        << " in " << window.width() << "x" << window.height();
    EXPECT_LT(label.bottom(), buttonsTop);
    EXPECT_LE(window.width(), screen.width());
    // Room for every line, even where a word breaks only at the label's edge.
    const QFontMetrics metrics(box.font());
    // The height of 100000 is just a bound no message reaches; only the height of the wrapped
    // result is compared, at the width the label really got.
    const QRect needed = metrics.boundingRect(QRect(0, 0, label.width(), 100000),
                                              Qt::TextWrapAnywhere, GetParam().message);
    EXPECT_LE(needed.height(), label.height());
    // The next question starts from the smallest layout again.
    EXPECT_EQ(box.detailLabel->width(), 393);
}

// The 300 letters in the second path hold no space, so wrapping at words alone could not fit them
// into the window.
INSTANTIATE_TEST_SUITE_P(
    Messages, ConfirmLongMessage,
    ::testing::Values(
        LongMessageCase{"wider", "The show could not be saved: Permission denied"},
        LongMessageCase{"wrappedPath",
                        "Could not save /tmp/" + QString(300, 'x') +
                            "/show.sdx: writing failed (No space left on device)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace slidora
