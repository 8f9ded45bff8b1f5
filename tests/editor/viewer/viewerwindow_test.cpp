// The viewer window over a real main window: layout, the display of a slide, opening and
// closing with the editor hidden or disabled, playback driven by a test clock, the keys and
// fullscreen, the preferences in their viewer mode, and the read-ahead of the next picture.
#include "editor/shell/preferencesdialog.h"
#include "editor/shell/waitwithmessages.h"
#include "editor/viewer/slidepicture.h"
#include "editor/viewer/viewerwindow.h"
#include "imaging/photo.h"
#include "platform/table/numericfield.h"
#include "tests/editor/editorfixture.h"
#include "tests/editor/testeditor.h"
#include "tests/support/memorysettingsstore.h"
#include "tests/support/openedshow.h"
#include "soundfiles.h"

#include <sndfile.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace slidora {
namespace {

using test::SoundFolder;

// Stands in for the real tick source. Time moves only when a test adds milliseconds to now, and
// because it begins at 0, due times read as plain offsets from the start: 2000 is two seconds into
// the test.
class TestClock : public TickClock {
public:
    std::int32_t tickCount() override { return now; }
    std::int32_t now = 0;
};

struct PlacementCase {
    QSize picture;
    QSize panel;
    // No value means the picture is not placed at its own size but fitted to the panel.
    std::optional<QRect> expected;
};

// GoogleTest finds this by argument lookup and prints a failing case as "200x150 in 420x303"
// instead of the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.picture.width() << "x" << c.picture.height() << " in " << c.panel.width() << "x"
        << c.panel.height();
}

class OwnSizePlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(OwnSizePlacement, SmallerPicturesAreCentredAtTheirOwnSizeOthersFitted) {
    const PlacementCase c = GetParam();
    EXPECT_EQ(ownSizePlacement(c.picture, c.panel), c.expected);
}

// The expected corners come from halving panel and picture separately, each rounded down, and then
// subtracting. A width of 419 in 420 gives 210 - 209 = 1, where halving the difference would give
// 0; a height of 302 in 303 gives 151 - 151 = 0. A picture that equals the panel in just one
// direction already counts as too large.
INSTANTIATE_TEST_SUITE_P(
    Viewer, OwnSizePlacement,
    testing::Values(PlacementCase{{200, 150}, {420, 303}, QRect(110, 76, 200, 150)},
                    PlacementCase{{420, 100}, {420, 303}, std::nullopt}, // not strictly narrower
                    PlacementCase{{100, 303}, {420, 303}, std::nullopt}, // not strictly lower
                    PlacementCase{{419, 302}, {420, 303}, QRect(1, 0, 419, 302)},
                    PlacementCase{{201, 151}, {420, 303}, QRect(110, 76, 201, 151)},
                    PlacementCase{{4000, 3000}, {420, 303}, std::nullopt}));

// Puts the editor's own viewer on a hand-driven clock. The main window comes from the base
// fixture, while viewer and preferences are borrowed pointers into it, valid from SetUp until
// TearDown resets main.
class ViewerTest : public test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        makeMainWindow();
        preferences = &main->preferencesDialog();
        viewer = &main->viewer();
        // The clock is handed over before a test can start playback, so due times are counted from
        // the test's time and not from the machine's.
        viewer->setTickClock(clock);
        // The main window has to be on screen first, as some tests check that opening the viewer
        // hides or disables it and that closing brings it back.
        main->windowWidget()->show();
    }
    void TearDown() override {
        // Destroys the window, and the viewer with it, while clock still exists. Left to the
        // destructors, the clock, a member of this class, would go before main, which belongs to
        // the base class.
        main.reset();
        EditorTest::TearDown();
    }

    QString image(const QString& name, QSize size, const char* format = "PNG") {
        return makePicture(name, size, format);
    }
    // Appends a slide straight to the document, without the editor's dialogs. The delay is in
    // seconds and is narrowed to one byte, so it has to stay within 0 to 255. The adjust function
    // runs last, just before the append, and can therefore override the path and the delay too.
    void addSlide(const QString& path, int delay = 5,
                  const std::function<void(TSlideRecord&)>& adjust = {}) {
        TSlideRecord record = newSlideRecord(QFile::encodeName(path).toStdString(), {});
        record.DelaySeconds = std::uint8_t(delay);
        if (adjust) adjust(record);
        test::appendOpenedSlide(main->document(), record);
    }
    // The slides share one small picture file, so tests that use this tell them apart by index and
    // label, not by what is drawn.
    void addSlides(int count, int delay = 5) {
        const QString path = image("slide.png", {40, 30});
        for (int i = 0; i < count; ++i) addSlide(path, delay);
    }
    /// Opens the viewer from the menu and waits until it has the keyboard.
    void openActive() {
        viewer->openShow(false);
        // A failed ASSERT in a helper only leaves the helper; the calling test would go on with an
        // inactive window and report further failures of its own.
        ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    }
    // Moves the clock and then wakes the viewer by hand, so a slide change that is due happens at
    // once, with no real waiting. Tests that only want a frame drawn for a later moment change
    // clock.now directly and skip the wake.
    void passTime(int ms) {
        clock.now += ms;
        viewer->wake();
    }

    PreferencesDialog* preferences;
    ViewerWindow* viewer = nullptr; ///< the editor's
    TestClock clock;
};

TEST_F(ViewerTest, LayoutKeepsMarginsStripsAndTheControlPanelCentred) {
    addSlides(2);
    viewer->openShow(false);
    EXPECT_EQ(viewer->displayPanel->size(), QSize(420, 303));
    EXPECT_EQ(viewer->leftMargin->width(), 75);
    EXPECT_EQ(viewer->rightMargin->width(), 75);
    EXPECT_EQ(viewer->controlBar->height(), 53);
    EXPECT_EQ(viewer->captionStrip->height(), 61);
    // Worked out afresh at each call, because the bar's width changes when the window is resized
    // between the two checks.
    const auto centredLeft = [&] {
        return (viewer->controlBar->width() - viewer->controlPanel->width()) / 2 - 4;
    };
    EXPECT_EQ(viewer->controlPanel->x(), centredLeft());
    viewer->resize(900, 600);
    EXPECT_EQ(viewer->controlPanel->x(), centredLeft());
    // A request below the minimum has to be raised to it, so the checks ask for at least the
    // minimum and not for 100 by 100.
    viewer->resize(100, 100);
    EXPECT_GE(viewer->width(), ViewerWindow::MinimumWidth);
    EXPECT_GE(viewer->height(), ViewerWindow::MinimumHeight);
    EXPECT_EQ(viewer->slideCountLabel->text(), "2");
    EXPECT_EQ(viewer->slideLabel->text(), "&Image 1");
}

TEST_F(ViewerTest, SmallPictureSitsCentredAtItsOwnSizeAndLargeOneFillsThePanel) {
    addSlide(image("small.png", {200, 150}));
    addSlide(image("wide.png", {420, 100}));
    viewer->openShow(false);
    // The geometries below hold only for this panel size, so the test stops here if the layout
    // differs. With it, the small picture lands at 210 - 100 = 110 and 151 - 75 = 76.
    ASSERT_EQ(viewer->displayPanel->size(), QSize(420, 303));
    EXPECT_TRUE(viewer->picture->isVisible());
    EXPECT_EQ(viewer->picture->geometry(), QRect(110, 76, 200, 150));
    EXPECT_EQ(viewer->picture->AutoSize(), PhotoOwnSize);
    // The second picture is lower than the panel but exactly as wide, 420 pixels, which is enough
    // for it to be fitted instead of centred.
    viewer->next();
    EXPECT_EQ(viewer->picture->geometry(), QRect(0, 0, 420, 303));
    EXPECT_EQ(viewer->picture->AutoSize(), PhotoFitted);
}

TEST_F(ViewerTest, LargePictureIsDecodedAtTheSizeThePanelShowsIt) {
    addSlide(image("large.jpg", {2400, 1800}, "JPEG"));
    viewer->openShow(false);
    EXPECT_EQ(viewer->picture->IWidth(), 2400);
    // The panel's height is the limit: 303 rows of a 4:3 picture need 303 * 4 / 3 = 404 columns,
    // which fit into 420. The full width of 2400 is still reported by IWidth, so code that needs
    // the file's real size must not take it from the decoded picture.
    EXPECT_EQ(viewer->picture->picture().size(), QSize(404, 303)) << "not the whole picture";
}

TEST_F(ViewerTest, BlankSlidesAndUnreadablePicturesHideThePicture) {
    addSlide(image("a.png", {50, 50}));
    addSlide("BLANK");
    QFile broken(dir.filePath("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();
    addSlide(broken.fileName());
    addSlide(dir.filePath("missing.png"));
    viewer->openShow(false);
    EXPECT_TRUE(viewer->picture->isVisible());
    // Slide 1 is blank, slide 2 holds bytes that are no picture and slide 3 names a file that does
    // not exist.
    for (int slide = 1; slide <= 3; ++slide) {
        viewer->next();
        EXPECT_FALSE(viewer->picture->isVisible()) << "slide " << slide;
        // A resize lays the picture out again, and that must not bring back a picture hidden for
        // want of content. The window grows by 10 pixels on each round, so there is a real size
        // change each time.
        viewer->resize(viewer->width() + 10, viewer->height());
        QCoreApplication::processEvents();
        EXPECT_FALSE(viewer->picture->isVisible()) << "after a resize, slide " << slide;
    }
}

TEST_F(ViewerTest, CaptionShowsInTheSlidesFontOnlyWhenTheSlideShowsText) {
    addSlide(image("a.png", {50, 50}), 5, [](TSlideRecord& withText) {
        withText.ShowText = 1;
        withText.CaptionText.assign("   A harbour at dusk  ");
        withText.TextFontName.assign("Serif");
        withText.TextFontSize = 14;
        withText.TextFontStyle = FontBold | FontItalic;
        withText.TextFontColor = 0x0000FF; // red, stored as 0x00BBGGRR
    });
    // This slide has a caption but does not set ShowText, so it shows that the flag decides and
    // not the presence of text.
    addSlide(image("b.png", {50, 50}), 5,
             [](TSlideRecord& silent) { silent.CaptionText.assign("hidden"); });
    viewer->openShow(false);
    EXPECT_TRUE(viewer->captionView->isVisible());
    // The blanks around the stored caption are trimmed for display.
    EXPECT_EQ(viewer->captionView->toPlainText(), "A harbour at dusk");
    EXPECT_EQ(viewer->captionView->font().pointSize(), 14);
    EXPECT_TRUE(viewer->captionView->font().bold());
    EXPECT_TRUE(viewer->captionView->font().italic());
    EXPECT_EQ(viewer->captionView->palette().color(QPalette::Text), QColor(Qt::red));
    viewer->next();
    EXPECT_FALSE(viewer->captionView->isVisible());
}

// The parameter is the hideEditor setting: true hides the main window during the show, false
// leaves it visible but disabled.
class EditorWhileViewing : public ViewerTest, public testing::WithParamInterface<bool> {};

TEST_P(EditorWhileViewing, IsHiddenOrDisabledAndComesBackOnClose) {
    const bool hideEditor = GetParam();
    main->settings().update([&](Settings& s) { s.hideEditor = hideEditor; });
    addSlides(2);
    viewer->openShow(false);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->isEnabled()) << "the viewer stays usable";
    // The two states exclude each other. With hideEditor the window is invisible yet still
    // enabled; without it the window is visible and disabled.
    EXPECT_EQ(main->windowWidget()->isVisible(), !hideEditor);
    EXPECT_EQ(main->windowWidget()->isEnabled(), hideEditor);
    viewer->play();
    ASSERT_TRUE(viewer->playback().isPlaying());
    // Closing during playback has to do the work of a stop as well; otherwise the step timer would
    // keep firing for a window that is gone from the screen.
    viewer->close();
    EXPECT_FALSE(viewer->playback().isPlaying());
    EXPECT_FALSE(viewer->stepTimer().isActive());
    EXPECT_TRUE(main->windowWidget()->isVisible());
    EXPECT_TRUE(main->windowWidget()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Viewer, EditorWhileViewing, testing::Bool(),
                         [](const auto& info) { return info.param ? "Hidden" : "Disabled"; });

TEST_F(ViewerTest, MenuOpensStoppedPlayButtonStartsAfterHalfASecond) {
    addSlides(3);
    viewer->openShow(false);
    EXPECT_FALSE(viewer->autoStartTimer().isActive());
    EXPECT_FALSE(viewer->playback().isPlaying());
    viewer->close();

    // True asks for playback to start by itself. Opening only arms the timer, so right after this
    // call the show is visible and not yet playing.
    viewer->openShow(true);
    EXPECT_TRUE(viewer->autoStartTimer().isActive());
    EXPECT_EQ(viewer->autoStartTimer().interval(), 500);
    EXPECT_FALSE(viewer->playback().isPlaying());
    // The start delay runs on a real timer, not on the test clock, so the event loop has to turn.
    // The limit of 5 seconds leaves a slow machine ample room over the 500 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->playback().isPlaying(); }, 5000));
    EXPECT_TRUE(viewer->playButton->isChecked());
    EXPECT_FALSE(viewer->preferencesButton->isEnabled());
    EXPECT_FALSE(viewer->slideSelector->isEnabled());
    EXPECT_FALSE(viewer->speedSlider->isEnabled());
}

TEST_F(ViewerTest, EmptyShowDoesNotOpen) {
    // Asking for automatic start makes no difference: without slides the window stays closed.
    viewer->openShow(true);
    EXPECT_FALSE(viewer->isVisible());
}

TEST_F(ViewerTest, PlaybackFollowsTheClockAndEndsOnTheLastSlideWithoutLoop) {
    main->settings().update([&](Settings& s) { s.loopSlideShow = false; });
    addSlides(3, 2);
    viewer->openShow(false);
    viewer->play();
    EXPECT_TRUE(viewer->stepTimer().isActive());
    // One millisecond short of the 2-second delay nothing may change; the next millisecond makes
    // the slide due. This pins the boundary at exactly 2000.
    passTime(1999);
    EXPECT_EQ(viewer->playback().currentSlide(), 0);
    passTime(1);
    EXPECT_EQ(viewer->playback().currentSlide(), 1);
    EXPECT_EQ(viewer->slideLabel->text(), "&Image 2");
    // The selector and the label count from 1, currentSlide from 0, so index 1 shows as 2.
    EXPECT_EQ(viewer->slideSelector->value(), 2);
    // The first step reaches the last slide at 4000 ms, the second ends its time at 6000 ms.
    // Without looping, playback then stops and stays on index 2 instead of going back to the first
    // slide.
    passTime(2000);
    passTime(2000);
    EXPECT_FALSE(viewer->playback().isPlaying());
    EXPECT_EQ(viewer->playback().currentSlide(), 2);
    EXPECT_FALSE(viewer->playButton->isChecked());
    EXPECT_TRUE(viewer->preferencesButton->isEnabled());
}

// The show's music starts with the show and fades out at its end (the silent driver plays it
// in real time); a track that is gone is left out with a notice naming it.
TEST_F(ViewerTest, MusicPlaysWithTheShowAndFadesAtItsEnd) {
    main->settings().update([&](Settings& s) { s.loopSlideShow = false; });
    addSlides(2, 1);
    SoundFolder sounds;
    ShowMusic music;
    // The first track is never written, so it is the one that has to be skipped and named in the
    // notice, while the second still plays.
    music.tracks = {sounds.path("gone.ogg").string(),
                    sounds.writeTone("theme.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, 5000).string()};
    music.fadeOutMs = 200;
    main->document().setMusic(music);
    viewer->openShow(false);
    EXPECT_FALSE(viewer->musicPlayer().isPlaying());
    viewer->play();
    EXPECT_TRUE(viewer->musicPlayer().isPlaying());
    EXPECT_TRUE(viewer->noticeLabel->isVisible());
    EXPECT_TRUE(viewer->noticeLabel->text().contains("gone.ogg")) << viewer->noticeLabel->text().toStdString();
    passTime(1000);
    EXPECT_TRUE(viewer->musicPlayer().isPlaying()) << "the music goes on from slide to slide";
    // Two slides of one second each end the show at 2000 ms on the test clock. The fade that
    // follows runs in real time, which is why the next check polls instead of moving the clock.
    passTime(1000);
    EXPECT_FALSE(viewer->playback().isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->musicPlayer().isPlaying(), 5000);
    // Played again, it starts again; Stop fades it too.
    viewer->play();
    EXPECT_TRUE(viewer->musicPlayer().isPlaying());
    viewer->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->musicPlayer().isPlaying(), 5000);
}

TEST_F(ViewerTest, SelectorShowsTheSlideWhenStopped) {
    addSlides(4);
    viewer->openShow(false);
    // Changing the value is enough to show the slide, as no key or button follows. Value 3 is
    // index 2, since the selector counts from 1.
    viewer->slideSelector->setValue(3);
    EXPECT_EQ(viewer->playback().currentSlide(), 2);
    EXPECT_EQ(viewer->slideLabel->text(), "&Image 3");
}

struct KeyCase {
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    Qt::Key key;
    int expectedSlide; ///< from slide 2 (index) of 5
};

class ViewerKeys : public ViewerTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ViewerKeys, StepThroughTheShow) {
    const KeyCase c = GetParam();
    addSlides(5);
    openActive();
    // Starts from index 2, the middle of the five slides, so that a step either way and a jump to
    // either end all give different results: 1, 3, 0 and 4.
    viewer->slideSelector->setValue(3);
    QTest::keyClick(viewer, c.key);
    EXPECT_EQ(viewer->playback().currentSlide(), c.expectedSlide);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerKeys,
                         testing::Values(KeyCase{"Right", Qt::Key_Right, 3},
                                         KeyCase{"PageDown", Qt::Key_PageDown, 3},
                                         KeyCase{"Return", Qt::Key_Return, 3},
                                         KeyCase{"Enter", Qt::Key_Enter, 3},
                                         KeyCase{"Left", Qt::Key_Left, 1},
                                         KeyCase{"PageUp", Qt::Key_PageUp, 1},
                                         KeyCase{"Home", Qt::Key_Home, 0},
                                         KeyCase{"End", Qt::Key_End, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, SpacePlaysAndStopsPlusAndMinusChangeTheSpeed) {
    addSlides(3);
    openActive();
    QTest::keyClick(viewer, Qt::Key_Space);
    EXPECT_TRUE(viewer->playback().isPlaying());
    EXPECT_TRUE(viewer->isScreenSaverInhibited());
    QTest::keyClick(viewer, Qt::Key_Plus);
    QTest::keyClick(viewer, Qt::Key_Plus);
    // Two presses lead to 12, so the speed starts at 10. Slider and playback are checked apart
    // because a key must move both together.
    EXPECT_EQ(viewer->speedSlider->value(), 12);
    EXPECT_EQ(viewer->playback().speed(), 12);
    QTest::keyClick(viewer, Qt::Key_Minus);
    EXPECT_EQ(viewer->playback().speed(), 11);
    QTest::keyClick(viewer, Qt::Key_Space);
    EXPECT_FALSE(viewer->playback().isPlaying());
    // Screen saver suppression follows playback, not the window: it ends with the stop although
    // the viewer is still open.
    EXPECT_FALSE(viewer->isScreenSaverInhibited());
}

TEST_F(ViewerTest, FullscreenKeysAndEscapeLeavesFullscreenBeforeStopping) {
    addSlides(3);
    openActive();
    viewer->play();
    QTest::keyClick(viewer, Qt::Key_F11);
    EXPECT_TRUE(viewer->windowState() & Qt::WindowFullScreen);
    EXPECT_FALSE(viewer->controlBar->isVisible());
    EXPECT_FALSE(viewer->leftMargin->isVisible());
    // Slides without text leave the whole screen to the picture.
    EXPECT_FALSE(viewer->captionStrip->isVisible());
    EXPECT_EQ(viewer->displayPanel->height(), viewer->height());
    const QWidget* viewport = viewer->picture->viewport();
    // The colour is read through the viewport's own background role, since that role decides which
    // palette entry is painted.
    EXPECT_EQ(viewport->palette().color(viewport->backgroundRole()), QColor(Qt::black));
    // Escape works in two stages, and the order matters: in fullscreen it only restores the window
    // with its bar, margins and caption strip, and the next press stops the show.
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(viewer->controlBar->isVisible());
    EXPECT_TRUE(viewer->leftMargin->isVisible());
    EXPECT_TRUE(viewer->captionStrip->isVisible());
    EXPECT_TRUE(viewer->playback().isPlaying()) << "the first Esc only leaves fullscreen";
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->playback().isPlaying());

    QTest::mouseDClick(viewer->picture->viewport(), Qt::LeftButton);
    EXPECT_TRUE(viewer->windowState() & Qt::WindowFullScreen);
    QTest::keyClick(viewer, Qt::Key_F11);
    EXPECT_FALSE(viewer->windowState() & Qt::WindowFullScreen);
}

TEST_F(ViewerTest, FullscreenBarComesBackNearTheBottomEdge) {
    addSlides(2);
    viewer->openShow(false);
    viewer->setFullScreen(true);
    QCoreApplication::processEvents();
    ASSERT_FALSE(viewer->controlBar->isVisible());
    // Mouse events have to go to the widget that lies under the pointer: the picture's viewport if
    // a picture is showing, otherwise the bare panel.
    QWidget* viewport = viewer->picture->isVisible() ? viewer->picture->viewport()
                                                      : viewer->displayPanel;
    // The point is chosen in window coordinates, five pixels above the lower edge, and converted
    // because mouseMove expects a position in the receiving widget.
    const QPoint bottom =
        viewport->mapFrom(viewer, QPoint(viewer->width() / 2, viewer->height() - 5));
    QTest::mouseMove(viewport, bottom);
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->controlBar->isVisible(); }, 5000));
    // QRect counts its bottom as the last row inside, so a bar flush with the window's edge ends
    // at height - 1.
    EXPECT_EQ(viewer->controlBar->geometry().bottom(), viewer->height() - 1);
    QTest::mouseMove(viewport, viewport->mapFrom(viewer, QPoint(viewer->width() / 2, 10)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer->controlBar->isVisible(); }, 5000));
}

TEST_F(ViewerTest, PreferencesFromTheViewerLockTwoOptionsAndApplyDefaultsToEverySlide) {
    addSlides(3, 9);
    main->settings().update([&](Settings& s) { s.defaultDelay = 4; });
    main->settings().update([&](Settings& s) { s.holdSlideForAudio = false; });
    viewer->openShow(false);
    bool checked = false;
    // The click on the preferences button does not return until the dialog closes, so the checks
    // are queued beforehand and run inside the dialog's own event loop. The checked flag proves
    // afterwards that they ran at all.
    QTimer::singleShot(0, [&] {
        checked = true;
        EXPECT_TRUE(preferences->isVisible());
        EXPECT_TRUE(preferences->isEnabled()) << "usable while the editor is disabled";
        EXPECT_FALSE(preferences->hideEditorCheck->isEnabled());
        EXPECT_FALSE(preferences->showControlsCheck->isEnabled());
        preferences->okButton->click();
        if (preferences->isVisible()) preferences->reject(); // a disabled dialog must not hang
    });
    viewer->preferencesButton->click();
    EXPECT_TRUE(checked);
    // The lock on the two options belongs to the viewer's use of the dialog. The same dialog also
    // serves the editor, so it has to come back with the options enabled and the main window as
    // its parent.
    EXPECT_TRUE(preferences->hideEditorCheck->isEnabled());
    EXPECT_EQ(preferences->parentWidget(), main->windowWidget());
    // The slides were made with 9 seconds. Pressing OK in the viewer gives them the default of 4.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(main->document().slide(i).DelaySeconds, 4) << i;
}

TEST_F(ViewerTest, NextPictureIsReadAheadAndDroppedWhenTheShowMovesElsewhere) {
    const QString first = image("first.png", {50, 40});
    const QString second = image("second.png", {60, 40});
    addSlide(first);
    addSlide(second);
    addSlide(first);
    viewer->openShow(false);
    const QSize panel = viewer->displayPanel->size();
    // Opening slide 0 has the second picture read ahead. It is asked for with the panel's size, as
    // the picture is decoded for the size it will be shown at.
    std::optional<imaging::DecodedPicture> ahead = viewer->prefetcher().take(second, panel);
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead->fullWidth, 60);
    EXPECT_FALSE(viewer->prefetcher().take(second, panel)) << "taken once";

    viewer->next(); // slide 1 read again (nothing ahead), slide 2 read ahead
    EXPECT_EQ(viewer->picture->IWidth(), 60);
    EXPECT_FALSE(viewer->prefetcher().take(second, panel)) << "another slide was read ahead";
}

} // namespace
} // namespace slidora

namespace slidora {
namespace {

// The editor's own wiring: View ▸ show and the play button open the viewer.
TEST(ViewerWiring, MenuOpensTheViewerStoppedAndThePlayButtonStartsIt) {
    QTemporaryDir dir;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath("a.png")));
    test::MemorySettingsStore store;
    test::TestEditor main(store);
    ViewerWindow& viewer = main.viewer();
    test::appendOpenedSlide(main.document(), newSlideRecord(QFile::encodeName(dir.filePath("a.png")).toStdString(), {}));
    // The slide went straight into the document, so the menu action is enabled by hand before it
    // is triggered.
    main.viewShowAction->setEnabled(true);
    main.viewShowAction->trigger();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_FALSE(viewer.autoStartTimer().isActive());
    viewer.close();
    main.playButton->click();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_TRUE(viewer.autoStartTimer().isActive());
    viewer.close();
}

} // namespace
} // namespace slidora

namespace slidora {
namespace {

// Adds helpers for shows drawn frame by frame: one sets the document's motion, the others read
// back what the motion view paints.
class ViewerMotionTest : public ViewerTest {
protected:
    void setShowMotion(TransitionKind kind, PanZoomMode pan = PanZoomMode::Off) {
        ShowMotion motion;
        // The transition lasts 1000 ms, so an offset into it in milliseconds is also its progress
        // in thousandths.
        motion.transition = {kind, 1000};
        motion.panZoom = pan;
        main->document().setShowMotion(motion);
    }
    // The grab paints the view anew for the clock's current time, so a test can move clock.now and
    // look at that moment without waking the viewer.
    QColor shownAt(QPoint p) { return QColor(viewer->motionView->grab().toImage().pixel(p)); }
    QPoint centre() { return viewer->motionView->rect().center(); }
};

TEST_F(ViewerMotionTest, ACrossfadeIsDrawnByTheRendererWithTheNextPictureReadAhead) {
    const QString red = makePicture("red.png", {60, 40}, "PNG", Qt::red);
    const QString blue = makePicture("blue.png", {60, 40}, "PNG", Qt::blue);
    addSlide(red, 2);
    addSlide(blue, 2);
    setShowMotion(TransitionKind::Crossfade);
    viewer->openShow(false);
    EXPECT_TRUE(viewer->rendersFrames());
    EXPECT_TRUE(viewer->motionView->isVisible());
    EXPECT_FALSE(viewer->picture->isVisible()) << "the renderer draws the picture";
    EXPECT_EQ(viewer->timeline().slide(1).transition, TransitionKind::Crossfade);
    // Before the blue slide is due, its picture is read ahead at the size its frames need.
    const QSize panel = viewer->displayPanel->contentsRect().size();
    // The size comes from the slide's timeline entry and the panel, as the renderer may need
    // another size than the plain panel. Taking the picture also proves that it was ready before
    // playback began.
    ASSERT_TRUE(viewer->prefetcher().take(blue, coverSizeFor(viewer->timeline().slide(1), panel),
                                          PictureFit::Contain));
    EXPECT_GT(shownAt(centre()).red(), 200);

    viewer->play();
    passTime(2000);
    ASSERT_EQ(viewer->playback().currentSlide(), 1);
    EXPECT_TRUE(viewer->frameTimer().isActive());
    // Half of the 1000 ms crossfade has passed, so red and blue each stand near 255 / 2, about
    // 128. The tolerance of 2 allows for rounding in the blend.
    clock.now += 500;
    const QColor halfway = shownAt(centre());
    EXPECT_NEAR(halfway.red(), 128, 2);
    EXPECT_NEAR(halfway.blue(), 128, 2);
    // Now 1100 ms after the change, past the end of the fade, so the colour must be pure blue
    // without a trace of red.
    clock.now += 600;
    EXPECT_EQ(shownAt(centre()), QColor(Qt::blue));
    // The slide began at 2000 and lasts 2 seconds, so the next change is at 4000. Were the fade
    // added on top, it would be 5000.
    EXPECT_EQ(viewer->playback().nextDue(), std::optional<std::int32_t>(4000))
        << "the transition took the start of the slide's own time";
}

TEST_F(ViewerMotionTest, PanAndZoomMovesWhilePlayingAndStandsStillWhenStopped) {
    addSlide(makePicture("wide.png", {800, 450}, "PNG", Qt::gray), 5);
    addSlide(makePicture("tall.png", {300, 600}, "PNG", Qt::green), 5);
    // With a plain cut between slides, pan and zoom alone must be enough to switch to drawing
    // frames.
    setShowMotion(TransitionKind::Cut, PanZoomMode::Auto);
    viewer->openShow(false);
    EXPECT_TRUE(viewer->rendersFrames());
    EXPECT_FALSE(viewer->frameTimer().isActive()) << "stopped: a still frame";
    viewer->play();
    EXPECT_TRUE(viewer->frameTimer().isActive());
    const double begun = viewer->liveFrame().incoming.panProgress;
    clock.now += 2500;
    EXPECT_GT(viewer->liveFrame().incoming.panProgress, begun);
    viewer->stop();
    EXPECT_FALSE(viewer->frameTimer().isActive());
    // Stopping freezes the motion where it stands. The second of clock time added after this must
    // leave the progress unchanged.
    const double stoppedAt = viewer->liveFrame().incoming.panProgress;
    clock.now += 1000;
    EXPECT_DOUBLE_EQ(viewer->liveFrame().incoming.panProgress, stoppedAt) << "the frame stays";
}

TEST_F(ViewerMotionTest, FullscreenDrawsTheCaptionOnThePictureAndTheWindowedBoxShowsItWhole) {
    const QString picture = makePicture("p.png", {200, 150}, "PNG", Qt::darkCyan);
    addSlide(picture, 5, [](TSlideRecord& r) {
        r.ShowText = 1;
        // Text of this size and length wraps to more lines than the usual 61-pixel strip can hold,
        // which forces the box to grow. A scroll range of 0 then shows that the whole caption
        // fits.
        r.TextFontSize = 28;
        r.CaptionText.assign("Summer at the lake with the whole family and the old rowing boat ");
    });
    viewer->openShow(false);
    EXPECT_FALSE(viewer->rendersFrames()) << "no motion: the window draws as it always did";
    QCoreApplication::processEvents();
    EXPECT_GT(viewer->captionStrip->height(), 61) << "the box grew";
    EXPECT_EQ(viewer->captionView->verticalScrollBar()->maximum(), 0) << "nothing is cut off";

    viewer->setFullScreen(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewer->rendersFrames());
    EXPECT_FALSE(viewer->captionStrip->isVisible()) << "the caption lies on the picture";
    EXPECT_TRUE(viewer->motionView->isVisible());
    const QImage frame = viewer->motionView->grab().toImage();
    // Samples a point just inside the lower left corner, two columns in and two rows above the
    // last one, where the caption's band should cover the black of the background.
    const QRgb bottomLeft = frame.pixel(2, frame.height() - 3);
    EXPECT_NE(bottomLeft, qRgb(0, 0, 0)) << "the caption's band over the lower part";
    // Back in the window nothing needs frames any more, so the plain picture widget has to take
    // over from the motion view again.
    viewer->setFullScreen(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewer->rendersFrames());
    EXPECT_TRUE(viewer->picture->isVisible());
    EXPECT_FALSE(viewer->motionView->isVisible());
}

} // namespace
} // namespace slidora
