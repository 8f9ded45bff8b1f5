/*
 * Runs the preferences dialog against a test editor with an in-memory settings store and checks
 * what reaches the settings and the slides. SetUp gives the show two slides whose values differ
 * from the standard ones, so a change by the dialog shows up. The dialog runs modally, so each
 * test queues its clicks before opening it and looks at the results once the open call has
 * returned.
 */
#include "editor/shell/preferencesdialog.h"
#include "platform/table/numericfield.h"
#include "tests/editor/testeditor.h"
#include "tests/support/memorysettingsstore.h"
#include "tests/support/openedshow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace slidora {
namespace {

class Preferences : public ::testing::Test {
protected:
    void SetUp() override {
        main = std::make_unique<test::TestEditor>(store);
        pref = &main->preferencesDialog();
        TSlideRecord r = newSlideRecord("/a.jpg", {9, false, false});
        r.CaptionText.assign("keep me");
        test::appendOpenedSlide(main->document(), r);
        test::appendOpenedSlide(main->document(), r);
        // Set away from its usual false, so a reset that touched hideEditor would be noticed.
        main->settings().update([&](Settings& s) { s.hideEditor = true; });
    }
    /// Opens the dialog and lets `answer` act on it once it runs modally.
    void openAndAnswer(bool fromViewer, std::function<void()> answer) {
        // Queued before opening, because the open call returns only once the dialog is closed. The
        // answer must therefore end with a click that closes it, or the test hangs.
        QTimer::singleShot(0, pref, answer);
        if (fromViewer)
            pref->openFromViewer();
        else
            pref->openFromMainWindow();
    }

    test::MemorySettingsStore store;
    // Declared after the store, so the editor is destroyed before the store it was built on. pref
    // points into this editor and owns nothing.
    std::unique_ptr<test::TestEditor> main;
    PreferencesDialog* pref = nullptr;
};

TEST_F(Preferences, OkWithoutChangesStillResetsEverySlide) {
    openAndAnswer(false, [this] { pref->okButton->click(); });
    for (int i = 0; i < 2; ++i) {
        const TSlideRecord& r = main->document().slide(i);
        EXPECT_EQ(r.DelaySeconds, 5);
        EXPECT_EQ(r.UseAudioTime, 1);
        EXPECT_EQ(r.ShowText, 0);
        EXPECT_EQ(r.CaptionText.str(), "keep me");
    }
    EXPECT_TRUE(main->document().isModified()) << "every slide was given the defaults";
}

TEST_F(Preferences, ResetThenOkGivesTheStandardValuesAndKeepsHideEditor) {
    main->settings().update([&](Settings& s) { s.loopSlideShow = false; });
    main->settings().update([&](Settings& s) { s.showSlideControls = false; });
    main->settings().update([&](Settings& s) { s.defaultDelay = 20; });
    openAndAnswer(false, [this] {
        pref->resetButton->click();
        pref->okButton->click();
    });
    const Settings& s = main->settings().value();
    EXPECT_EQ(s.defaultDelay, 5);
    // Reset turns showTextOnEachSlide on, although readSettings takes a missing value as off.
    EXPECT_TRUE(s.holdSlideForAudio && s.showTextOnEachSlide && s.showSlideControls &&
                s.loopSlideShow);
    EXPECT_TRUE(s.hideEditor);
    // OK hands the reset value on to the slides: ShowText is 1 here, but 0 after a plain OK.
    EXPECT_EQ(main->document().slide(1).ShowText, 1);
}

TEST_F(Preferences, ResetThenCancelChangesNothing) {
    main->settings().update([&](Settings& s) { s.defaultDelay = 20; });
    openAndAnswer(true, [this] {
        pref->resetButton->click();
        pref->cancelButton->click();
    });
    EXPECT_EQ(main->settings().value().defaultDelay, 20);
    EXPECT_EQ(main->document().slide(0).DelaySeconds, 9);
}

TEST_F(Preferences, FromTheViewerControlsAndHideEditorCannotChange) {
    bool disabledWhileOpen = false;
    openAndAnswer(true, [this, &disabledWhileOpen] {
        // Sampled inside the answer, since both boxes are judged while the dialog is open and
        // hideEditorCheck is enabled again after it closes.
        disabledWhileOpen = !pref->hideEditorCheck->isEnabled() && !pref->showControlsCheck->isEnabled();
        pref->loopShowCheck->setChecked(false);
        pref->okButton->click();
    });
    EXPECT_TRUE(disabledWhileOpen);
    EXPECT_TRUE(pref->hideEditorCheck->isEnabled());
    EXPECT_FALSE(main->settings().value().loopSlideShow);
    EXPECT_TRUE(main->settings().value().hideEditor);
}

TEST_F(Preferences, InvalidDelayIsRefusedUntilCorrected) {
    // 256 is one more than eight bits hold; readSettings would bring it back as 0.
    for (const char* bad : {"", "0", "256"}) {
        openAndAnswer(false, [this, bad] {
            pref->delayField->setText(bad);
            pref->okButton->click();
            // EXPECT rather than ASSERT: an ASSERT would leave the lambda early, with the dialog
            // still open and the test stuck.
            EXPECT_TRUE(pref->isVisible()) << bad;
            EXPECT_FALSE(pref->delayField->isValid());
            pref->delayField->setText("7");
            pref->okButton->click();
        });
        EXPECT_EQ(main->settings().value().defaultDelay, 7);
    }
}

} // namespace
} // namespace slidora
