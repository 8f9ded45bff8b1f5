#pragma once
// The "Slidora Viewer" window: plays the main window's show one slide at a time, the picture
// in a display panel between two side margins, the caption in a strip below, and a control
// bar with the slide selector, Previous, Stop, Play, Next, the preferences button and the
// speed. Created once at start-up and shown on demand; while it is open the main window is
// hidden or disabled, as the "HIDE EDITOR" setting says.
//
// Playback itself is the widget-free Playback machine: this window draws what it asks for and
// arms one timer for its next due time. Nothing here waits in a nested event loop, so Stop,
// Previous, Next and closing act at once in every phase.
//
// Beyond the control bar: F11 or a double click on the picture toggles fullscreen (the bar
// hides and comes back near the bottom edge, the pointer hides when still), Space plays and
// stops, the arrow, page, Home and End keys step, Esc leaves fullscreen or stops, + and −
// change the speed; the screen saver is held off while the show plays.

#include "model/sliderecord.h"
#include "platform/media/mediaplayer.h"
#include "player/playback/mediaplayersound.h"
#include "player/playback/playback.h"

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

class MainWindow;
class Photo;
class PreferencesDialog;
class ScreenSaverInhibitor;
class SlidePrefetcher;
class TickClock;

class ViewerWindow : public QWidget {
    Q_OBJECT
public:
    /// Delay of the automatic start after the window shows, opened from the play button.
    static constexpr int AutoStartMs = 500;
    /// Below this the window does not shrink.
    static constexpr int MinimumWidth = 364;
    static constexpr int MinimumHeight = 300;
    /// In fullscreen the pointer hides after this long without moving.
    static constexpr int PointerHideMs = 2000;

    /// `preferences` is the dialog the preferences button opens (none: the button does nothing).
    explicit ViewerWindow(MainWindow& main, PreferencesDialog* preferences = nullptr);
    ~ViewerWindow() override;

    // Controls, top to bottom.
    QFrame* pictureArea;   ///< sunken panel holding the margins and the display panel
    QFrame* leftMargin;
    QFrame* rightMargin;
    QFrame* displayPanel;  ///< the picture's room between the margins
    Photo* picture;        ///< fills displayPanel, or sits centred at its own size
    QSplitter* splitter;   ///< between the picture area and the caption strip
    QFrame* captionStrip;
    QPlainTextEdit* captionView;
    QFrame* controlBar;
    QFrame* controlPanel;  ///< kept horizontally centred in the control bar
    QLabel* firstSlideLabel;   ///< "1"
    QLabel* slideLabel;        ///< "&Image n"
    QSlider* slideSelector;
    QLabel* slideCountLabel;
    QToolButton* previousButton;
    QToolButton* stopButton;
    QToolButton* playButton;   ///< down while the show plays
    QToolButton* nextButton;
    QPushButton* preferencesButton;
    QLabel* slowerLabel;       ///< "-"
    QLabel* speedLabel;        ///< "Sp&eed"
    QLabel* fasterLabel;       ///< "+"
    QSlider* speedSlider;

    /// Opens the window on the first slide: from the menu stopped, from the play button
    /// (`autoStart`) playing AutoStartMs after the window shows. Does nothing without slides.
    void openShow(bool autoStart);

    // The commands of the controls.
    void play();
    void stop();
    void previous();
    void next();
    void firstSlide();
    void lastSlide();
    void changeSpeed(int delta);
    void openPreferences();
    void toggleFullScreen();
    void setFullScreen(bool on);

    /// The show was edited while the window is open: what was read ahead is dropped and the
    /// current slide is kept within the show and drawn again.
    void showChanged();

    Playback& playback() { return *mPlayback; }
    /// Replaces the clock the slide times are measured with (tests).
    void setTickClock(TickClock& clock) { mClock = &clock; }
    /// Wakes the machine as its timer would (tests drive time through their clock).
    void wake();
    /// The timer that wakes the machine (armed for its next due time).
    const QTimer& stepTimer() const { return *mStepTimer; }
    const QTimer& autoStartTimer() const { return *mAutoStartTimer; }
    SlidePrefetcher& prefetcher() { return *mPrefetcher; }
    bool isScreenSaverInhibited() const;

signals:
    /// A slide has been drawn on screen (after the paint), with its index.
    void slideDisplayed(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EditorShow;

    void createControls();
    QFrame* createControlPanel();
    void createShortcuts();
    void drive();
    void armStepTimer();
    void displaySlide(int index);
    void showPicture(const TSlideRecord& slide);
    void showCaption(const TSlideRecord& slide);
    void prefetchAfter(int index);
    void refreshControls();
    void centreControlPanel();
    void selectorMoved(int position);
    void setSelectorPosition(int position);
    void focusControls();
    void refitLater();
    void updateFullScreenLayout();
    void placeCaptionStrip();
    void pointerMoved(QPoint globalPos);
    QSize panelSize() const;

    MainWindow& mMain;
    PreferencesDialog* mPreferences;
    std::unique_ptr<EditorShow> mShow;
    MediaPlayer mMediaPlayer;
    MediaPlayerSound mSound{mMediaPlayer};
    std::unique_ptr<Playback> mPlayback;
    std::unique_ptr<SlidePrefetcher> mPrefetcher;
    TickClock* mClock;
    QTimer* mStepTimer;
    QTimer* mAutoStartTimer;
    QTimer* mRefitTimer;
    QTimer* mPointerTimer;
    ScreenSaverInhibitor* mScreenSaver;
    bool mAutoStart = false;
    bool mEditorHidden = false;   ///< the main window was hidden (else disabled) on showing
    bool mMovingSelector = false; ///< the selector is moved by the window, not the user
    bool mFullScreen = false;
    bool mOpen = false;           ///< shown and not closed since
    QSize mShownPanel;            ///< the panel size the picture on display was decoded for
};

} // namespace slidora
