#pragma once
// The window a show plays in, shared by the editor's viewer and the stand-alone player: the
// picture in a display panel between two side margins, the caption in a strip below, and a
// control bar with the slide selector, Previous, Stop, Play, Next, (in the editor) the
// preferences button, and the speed.
//
// Playback itself is the widget-free Playback machine: this window draws what it asks for and
// arms one timer for its next due time. Nothing here waits in a nested event loop, so Stop,
// Previous, Next and closing act at once in every phase.
//
// Beyond the control bar: F11 or a double click on the picture toggles fullscreen (the bar
// hides and comes back near the bottom edge, the pointer hides when still), Space plays and
// stops, the arrow, page, Home and End keys step, Esc leaves fullscreen or stops, + and −
// change the speed; the screen saver is held off while the show plays.
//
// A program's window derives from this one and supplies the show's records, the picture
// (drawDisplayPicture) and its rules (loops, whether the control bar shows).
//
// Transitions and pan-and-zoom: when the show has any, and always in fullscreen, the display
// panel shows frames of the shared frame renderer (motionView) instead of the program's own
// picture control, with the pictures the program's frameSource() hands out. The playback
// machine stays the clock: a slide's due moment is when its transition starts (the timeline's
// rule), and the frames between are drawn about 60 times a second while something moves. A
// show without transitions and pan-and-zoom plays in a window exactly as it always did.
//
// Music: the show's music starts when the show starts playing and fades out when it stops
// (at its end, or by Stop); stepping with Previous and Next does not interrupt it. A slide's
// own sound lowers it while it plays (the shared mixer ducks it).

#include "model/sliderecord.h"
#include "platform/media/mediaplayer.h"
#include "slideshow/playback/mediaplayersound.h"
#include "slideshow/playback/playback.h"
#include "slideshow/render/framerenderer.h"
#include "slideshow/soundtrack/showmusicplayer.h"
#include "slideshow/timeline/timeline.h"

#include <QSize>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSplitter;
class QTimer;
class QToolButton;

namespace slidora {

class ScreenSaverInhibitor;
class TickClock;

/// How the two programs' windows differ in their controls.
struct ShowWindowStyle {
    bool preferencesButton = true;
    /// Keyboard accelerators on the "Image" and "Speed" labels.
    bool labelAccelerators = true;
};

class ShowWindow : public QWidget {
    Q_OBJECT
public:
    /// Below this the window does not shrink.
    static constexpr int MinimumWidth = 364;
    static constexpr int MinimumHeight = 300;
    /// In fullscreen the pointer hides after this long without moving.
    static constexpr int PointerHideMs = 2000;

    /// The window owns `show`, which playback reads the slides from.
    ShowWindow(std::unique_ptr<PlaybackShow> show, ShowWindowStyle style);
    ~ShowWindow() override;

    // Controls, top to bottom.
    QFrame* pictureArea;   ///< sunken panel holding the margins and the display panel
    QFrame* leftMargin;
    QFrame* rightMargin;
    QFrame* displayPanel;  ///< the picture's room between the margins
    QSplitter* splitter;   ///< between the picture area and the caption strip
    QFrame* captionStrip;
    QPlainTextEdit* captionView;
    QFrame* controlBar;
    QFrame* controlPanel;  ///< kept horizontally centred in the control bar
    QLabel* firstSlideLabel;   ///< "1"
    QLabel* slideLabel;        ///< "Image n"
    QSlider* slideSelector;
    QLabel* slideCountLabel;
    QToolButton* previousButton;
    QToolButton* stopButton;
    QToolButton* playButton;   ///< down while the show plays
    QToolButton* nextButton;
    QPushButton* preferencesButton; ///< null when the style has none
    QLabel* slowerLabel;       ///< "-"
    QLabel* speedLabel;        ///< "Speed"
    QLabel* fasterLabel;       ///< "+"
    QSlider* speedSlider;
    /// Fills the display panel with the renderer's frames while rendersFrames(); hidden
    /// otherwise.
    QWidget* motionView;
    /// A one-line notice over the top of the picture (a track left out), hidden after NoticeMs.
    QLabel* noticeLabel;
    static constexpr int NoticeMs = 8000;

    // The commands of the controls.
    void play();
    void stop();
    void previous();
    void next();
    void firstSlide();
    void lastSlide();
    void changeSpeed(int delta);
    void toggleFullScreen();
    void setFullScreen(bool on);
    bool isFullScreenShow() const { return mFullScreen; }

    Playback& playback() { return *mPlayback; }
    const ShowMusicPlayer& musicPlayer() const { return mMusic; }
    /// Replaces the clock the slide times are measured with (tests).
    void setTickClock(TickClock& clock) { mClock = &clock; }
    /// Wakes the machine as its timer would (tests drive time through their clock).
    void wake();
    /// The timer that wakes the machine (armed for its next due time).
    const QTimer& stepTimer() const { return *mStepTimer; }
    /// Starts playing when it fires (armed by the program's window).
    const QTimer& autoStartTimer() const { return *mAutoStartTimer; }
    bool isScreenSaverInhibited() const;

    /// Whether the display panel shows the renderer's frames: the program gives pictures for
    /// them, and the show has a transition or pan-and-zoom, or the window is fullscreen.
    bool rendersFrames() const;
    /// The show in time at the current speed (computed again when the show or speed changes).
    const Timeline& timeline() const { return mTimeline; }
    /// What the frame drawn now shows, by the live clock.
    FrameState liveFrame() const;
    /// Frames per second while something moves.
    static constexpr int FrameIntervalMs = 16;
    /// The timer that draws the next frame while a transition or a pan-and-zoom runs.
    const QTimer& frameTimer() const { return *mFrameTimer; }

signals:
    /// A slide has been drawn on screen (after the paint), with its index.
    void slideDisplayed(int index);
    /// The renderer drew a frame of slide `index`; `transition` is how far its transition had
    /// come (1 when none ran).
    void frameDrawn(int index, double transition);

protected:
    /// The record of slide `index` (within the show) for its caption.
    virtual const TSlideRecord& slideRecord(int index) const = 0;
    /// Draws slide `index`'s picture into the display panel (or hides it).
    virtual void drawDisplayPicture(int index) = 0;
    /// The show has no slides: no picture.
    virtual void clearDisplayPicture() = 0;
    /// Whether the first slide follows the last.
    virtual bool loops() const = 0;
    /// Whether the control bar shows outside fullscreen.
    virtual bool wantsControlBar() const { return true; }
    /// Slide `index` is on screen; reading the next one ahead may start.
    virtual void slideOnScreen(int index) { Q_UNUSED(index); }
    /// The display panel changed its size.
    virtual void displayPanelResized() {}
    /// The program's pictures for the frame renderer; null: frames are never rendered and
    /// the program's picture control always shows the slide.
    virtual SlideSource* frameSource() { return nullptr; }
    /// The show's music (tracks as full paths); none by default.
    virtual ShowMusic showMusic() const { return {}; }
    /// Tracks of the music that were left out when it started (missing, unreadable), one
    /// note each: shown in noticeLabel for NoticeMs and written to the error output.
    virtual void musicLeftOut(const std::vector<std::string>& notes);
    /// The preferences button was pressed while the show is stopped.
    virtual void preferencesRequested() {}
    /// F1.
    virtual void helpRequested() {}
    /// The picture's widgets get `palette` (black in fullscreen, the window's otherwise).
    virtual void setPicturePalette(const QPalette& palette) { Q_UNUSED(palette); }

    /// A double click on `widget` toggles fullscreen.
    void watchForDoubleClick(QWidget* widget);
    void setAutoStartDelay(int ms);
    void startAutoStart();
    void cancelAutoStart();
    /// Runs what the machine asks for: draws requested slides, refreshes the controls and
    /// arms the step timer. Every command ends with it.
    void drive();
    void refreshControls();
    void centreControlPanel();
    void focusControls();
    QSize panelSize() const;
    int slideCount() const { return mShow->slideCount(); }
    const PlaybackShow& playbackShow() const { return *mShow; }
    PlaybackShow& playbackShow() { return *mShow; }
    PlaybackSound& sound() { return mSound; }
    /// The next slide after `index` as playback goes on, or −1 when there is none.
    int followingSlide(int index) const;
    /// The show's slides or their motion changed: the timeline is computed again (and the
    /// display switches between the renderer and the program's picture as needed).
    void rebuildTimeline();
    /// The size slide `index`'s picture must cover to be drawn by the renderer now.
    QSize frameCoverSize(int index) const;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    QFrame* createControlPanel();
    void createShortcuts();
    void armStepTimer();
    void displaySlide(int index);
    void showCaption(const TSlideRecord& slide);
    /// The caption box grows to show the whole caption (never past half the window); it does
    /// not shrink back, so the picture does not jump from slide to slide.
    void growCaptionStrip();
    void selectorMoved(int position);
    void updateFullScreenLayout();
    void placeCaptionStrip();
    void pointerMoved(QPoint globalPos);
    void noteIncoming(int index);
    void armFrameTimer();
    void paintFrame(QPainter& painter);
    std::int64_t elapsedOnSlide() const;
    /// Starts the music when the show starts playing, fades it out when it stops.
    void followMusic();

    ShowWindowStyle mStyle;
    std::unique_ptr<PlaybackShow> mShow;
    MediaPlayer mMediaPlayer;
    MediaPlayerSound mSound{mMediaPlayer};
    ShowMusicPlayer mMusic;
    bool mMusicStarted = false; ///< since the show last started playing
    std::unique_ptr<Playback> mPlayback;
    TickClock* mClock;
    QTimer* mStepTimer;
    QTimer* mAutoStartTimer;
    QTimer* mPointerTimer;
    ScreenSaverInhibitor* mScreenSaver;
    QWidget* mDoubleClickTarget = nullptr;
    bool mMovingSelector = false; ///< the selector is moved by the window, not the user
    bool mFullScreen = false;

    Timeline mTimeline;
    bool mShowMoves = false;          ///< some slide has a transition or a pan-and-zoom
    FrameRenderer mRenderer;
    QTimer* mFrameTimer;
    int mShownSlide = -1;             ///< the slide on screen
    std::int32_t mDueAt = 0;          ///< its due moment (tick count)
    int mOutgoing = -1;               ///< the slide it follows while its transition runs
    std::int32_t mOutgoingDueAt = 0;
    std::int64_t mStillMs = 0;        ///< where a stopped show stands on its slide
};

} // namespace slidora
