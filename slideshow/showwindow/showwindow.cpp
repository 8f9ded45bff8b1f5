/*
 * Drives a slide show window: it lays out the picture, caption and control bar, passes commands to
 * the playback machine and draws the slides the machine asks for. The play, stop, step, selector
 * and speed commands and the step timer act on mPlayback and then call drive(), which takes the
 * pending display requests and brings music, controls and both timers into line with the machine.
 * A slide is shown either by the program's own picture control or as frames that paintFrame()
 * draws from mTimeline. Those frames depend on mShownSlide, mOutgoing and their due moments, which
 * noteIncoming() must set before the slide is painted. Fullscreen takes the control bar out of the
 * layout and follows the pointer through an application-wide event filter.
 */
#include "slideshow/showwindow/showwindow.h"

#include "slideshow/text/recordtext.h"
#include "slideshow/playback/tickclock.h"
#include "slideshow/showwindow/screensaverinhibitor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace slidora {

namespace {

constexpr int ControlBarHeight = 53;
constexpr int SplitterWidth = 5;
constexpr int CaptionHeight = 61;
constexpr int MarginWidth = 75;
// These two are the least size of the panel; createControlPanel() takes the layout's size hint
// instead wherever that is larger, as with a wide font.
constexpr int ControlPanelWidth = 337;
constexpr int ControlPanelHeight = 49;
// The client size that leaves the display panel 420 × 303 pixels, as the window's outer size
// of 582 × 453 did on the desktop the viewer was first laid out for.
constexpr QSize DefaultClientSize(572, 424);
// In fullscreen the control bar comes back while the pointer is this close to the bottom.
constexpr int BottomZone = ControlBarHeight + 24;

QToolButton* mediaButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    // Reached with Tab but not by a click, so pressing a button with the mouse leaves the keyboard
    // focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// Subtracts as unsigned so the result stays right when the tick count wraps past its largest
// value. With now = 2147483646 and due = -2147483646, four ticks later, the difference is 4. A
// negative result means the moment has passed.
std::int32_t ticksUntil(std::int32_t due, std::int32_t now) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(due) - static_cast<std::uint32_t>(now));
}

/// The widget the renderer's frames are painted on; the window does the painting.
class MotionView : public QWidget {
public:
    MotionView(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent), mPaint(std::move(paint)) {
        setObjectName("motionView");
        // Qt does not erase the background for this widget, so mPaint has to cover its whole area;
        // paintFrame() therefore fills it even when there is no slide to draw.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        mPaint(painter);
    }

private:
    std::function<void(QPainter&)> mPaint;
};

// Limited to 0..1, so a late frame never runs past the end: 500 of 2000 gives 0.25 and 2500 of
// 2000 gives 1.0. A length of zero or less counts as already complete, which also avoids the
// division.
double fraction(std::int64_t part, std::int64_t whole) {
    return whole <= 0 ? 1.0 : std::clamp(double(part) / double(whole), 0.0, 1.0);
}

/// The room a caption's text needs in `view`, wrapped at its width.
int captionHeightNeeded(const QPlainTextEdit& view) {
    const QString text = view.toPlainText();
    if (text.isEmpty()) return 0;
    const int margin = int(view.document()->documentMargin());
    // At least one pixel, because the viewport can be narrower than its margins before the first
    // layout.
    const int width = std::max(1, view.viewport()->width() - 2 * margin);
    // The rectangle is made far taller than a caption needs, so the height that comes back is set
    // by the wrapping at this width.
    const QRect needed = QFontMetrics(view.font()).boundingRect(QRect(0, 0, width, 1 << 20),
                                                                Qt::TextWordWrap, text);
    return needed.height() + 2 * margin + 2 * view.frameWidth();
}

} // namespace

// Members are built in the order the class declares them, so mShow and mSound must stay declared
// ahead of mPlayback, which is constructed from both.
ShowWindow::ShowWindow(std::unique_ptr<PlaybackShow> show, ShowWindowStyle style)
    : QWidget(nullptr, Qt::Window), mStyle(style), mShow(std::move(show)),
      mPlayback(std::make_unique<Playback>(*mShow, mSound)), mClock(&systemTickClock()) {
    // Nothing in the constructor may reach drive(): the timers it arms are created further down,
    // and it calls loops(), which is pure virtual in this class.
    createControls();
    createShortcuts();

    mStepTimer = new QTimer(this);
    mStepTimer->setSingleShot(true);
    mStepTimer->setTimerType(Qt::PreciseTimer);
    connect(mStepTimer, &QTimer::timeout, this, &ShowWindow::wake);
    mAutoStartTimer = new QTimer(this);
    mAutoStartTimer->setSingleShot(true);
    connect(mAutoStartTimer, &QTimer::timeout, this, &ShowWindow::play);
    mPointerTimer = new QTimer(this);
    mPointerTimer->setSingleShot(true);
    mPointerTimer->setInterval(PointerHideMs);
    connect(mPointerTimer, &QTimer::timeout, this, [this] {
        if (mFullScreen) setCursor(Qt::BlankCursor);
    });
    mScreenSaver = new ScreenSaverInhibitor(this);
    mFrameTimer = new QTimer(this);
    mFrameTimer->setTimerType(Qt::PreciseTimer);
    mFrameTimer->setInterval(FrameIntervalMs);
    connect(mFrameTimer, &QTimer::timeout, this, [this] {
        // The repaint is requested before armFrameTimer() decides whether to stop, so the tick on
        // which the movement ends still paints the final frame.
        motionView->update();
        armFrameTimer();
    });

    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(DefaultClientSize);
}

ShowWindow::~ShowWindow() {
    // The timers are child objects, deleted by the base class after this class's own members are
    // gone, so the timer that calls into mPlayback is stopped first.
    mStepTimer->stop();
    mSound.stop();
    mMusic.stop();
}

// ---- Layout

void ShowWindow::createControls() {
    pictureArea = new QFrame(this);
    pictureArea->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Over the picture, outside every layout, so a notice never moves the picture.
    noticeLabel = new QLabel(this);
    noticeLabel->setObjectName("noticeLabel");
    noticeLabel->setWordWrap(true);
    noticeLabel->setAutoFillBackground(true);
    noticeLabel->setMargin(4);
    noticeLabel->setAccessibleName("Notice");
    noticeLabel->hide();
    leftMargin = new QFrame(pictureArea);
    rightMargin = new QFrame(pictureArea);
    leftMargin->setFixedWidth(MarginWidth);
    rightMargin->setFixedWidth(MarginWidth);
    displayPanel = new QFrame(pictureArea);
    displayPanel->setObjectName("displayPanel");
    displayPanel->setFocusPolicy(Qt::ClickFocus);
    displayPanel->setAutoFillBackground(true);
    displayPanel->installEventFilter(this);
    // It belongs to no layout: its geometry is copied from the display panel by eventFilter() on a
    // resize, and again whenever the view is brought up.
    motionView = new MotionView(displayPanel, [this](QPainter& painter) { paintFrame(painter); });
    motionView->hide();
    motionView->installEventFilter(this);
    auto* area = new QHBoxLayout(pictureArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    area->addWidget(leftMargin);
    area->addWidget(displayPanel, 1);
    area->addWidget(rightMargin);

    captionStrip = new QFrame(this);
    // An explicit minimum takes the place of the one the text box would ask for, so the splitter
    // can be dragged down until hardly any caption is left.
    captionStrip->setMinimumHeight(1);
    captionView = new QPlainTextEdit(captionStrip);
    captionView->setObjectName("captionView");
    captionView->setReadOnly(true);
    captionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    captionView->viewport()->setCursor(Qt::ArrowCursor);
    // The caption never keeps the keyboard: the keys belong to the show.
    captionView->setFocusPolicy(Qt::NoFocus);
    auto* strip = new QVBoxLayout(captionStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(captionView);

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setHandleWidth(SplitterWidth);
    splitter->setChildrenCollapsible(false);
    splitter->setStyleSheet("QSplitter::handle { background: palette(highlight); }");
    splitter->addWidget(pictureArea);
    splitter->addWidget(captionStrip);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // The picture area gets 424 - 53 - 5 - 61 = 305 pixels; its frame takes one at the top and one
    // at the bottom, which leaves the 303 of the display panel.
    splitter->setSizes({DefaultClientSize.height() - ControlBarHeight - SplitterWidth - CaptionHeight,
                        CaptionHeight});

    controlBar = new QFrame(this);
    controlBar->setObjectName("controlBar");
    controlBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    controlBar->setFixedHeight(ControlBarHeight);
    controlBar->setAutoFillBackground(true);
    controlPanel = createControlPanel();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addWidget(controlBar);
}

// Builds the panel as a free child of the control bar with a fixed size; no layout places it, so
// centreControlPanel() must run whenever the bar changes its size. It reads mStyle and leaves
// preferencesButton null when the style has none, which later users of the pointer have to check.
QFrame* ShowWindow::createControlPanel() {
    auto* panel = new QFrame(controlBar);
    panel->setObjectName("controlPanel");
    panel->setFocusPolicy(Qt::ClickFocus);

    firstSlideLabel = new QLabel("1", panel);
    slideLabel = new QLabel(panel);
    slideSelector = new QSlider(Qt::Horizontal, panel);
    slideSelector->setToolTip("Select image");
    slideSelector->setTickPosition(QSlider::TicksBelow);
    slideSelector->setTickInterval(1);
    slideSelector->setPageStep(1);
    slideLabel->setBuddy(slideSelector);
    slideCountLabel = new QLabel(panel);
    previousButton = mediaButton(panel, QStyle::SP_MediaSkipBackward, "Previous image");
    stopButton = mediaButton(panel, QStyle::SP_MediaStop, "Stop Slidora");
    playButton = mediaButton(panel, QStyle::SP_MediaPlay, "Play Slidora");
    playButton->setCheckable(true);
    nextButton = mediaButton(panel, QStyle::SP_MediaSkipForward, "Next image");
    preferencesButton = nullptr;
    if (mStyle.preferencesButton) {
        preferencesButton = new QPushButton("P&references...", panel);
        preferencesButton->setToolTip("Set Slidora Preferences");
    }
    slowerLabel = new QLabel("-", panel);
    speedLabel = new QLabel(mStyle.labelAccelerators ? "Sp&eed" : "Speed", panel);
    fasterLabel = new QLabel("+", panel);
    speedSlider = new QSlider(Qt::Horizontal, panel);
    speedSlider->setToolTip("Set Slidora speed");
    speedSlider->setRange(Playback::MinSpeed, Playback::MaxSpeed);
    speedSlider->setValue(Playback::StartSpeed);
    speedSlider->setTickPosition(QSlider::TicksBelow);
    speedSlider->setTickInterval(1);
    speedSlider->setPageStep(1);
    speedLabel->setBuddy(speedSlider);

    // Two rows: where the slide is, then what to do with it.
    auto* where = new QHBoxLayout;
    where->addWidget(slideLabel);
    where->addSpacing(6); // "Image 3" and the selector's "1" must not read as "Image 31"
    where->addWidget(firstSlideLabel);
    where->addWidget(slideSelector, 1);
    where->addWidget(slideCountLabel);
    auto* what = new QHBoxLayout;
    what->setSpacing(1);
    for (QToolButton* b : {previousButton, stopButton, playButton, nextButton}) what->addWidget(b);
    what->addSpacing(4);
    if (preferencesButton) {
        what->addWidget(preferencesButton);
        what->addSpacing(4);
    }
    what->addWidget(speedLabel);
    what->addWidget(slowerLabel);
    what->addWidget(speedSlider, 1);
    what->addWidget(fasterLabel);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(2, 0, 2, 0);
    rows->setSpacing(0);
    rows->addLayout(where);
    rows->addLayout(what);
    panel->setFixedSize(std::max(ControlPanelWidth, panel->sizeHint().width()),
                        std::max(ControlPanelHeight, panel->sizeHint().height()));

    connect(previousButton, &QToolButton::clicked, this, &ShowWindow::previous);
    connect(stopButton, &QToolButton::clicked, this, &ShowWindow::stop);
    connect(playButton, &QToolButton::clicked, this, &ShowWindow::play);
    connect(nextButton, &QToolButton::clicked, this, &ShowWindow::next);
    if (preferencesButton) {
        connect(preferencesButton, &QPushButton::clicked, this, [this] {
            if (!mPlayback->isPlaying()) preferencesRequested();
            refreshControls();
        });
    }
    // Both sliders are connected after their starting values are set. An earlier valueChanged
    // would run drive() in the middle of construction.
    connect(slideSelector, &QSlider::valueChanged, this, &ShowWindow::selectorMoved);
    connect(speedSlider, &QSlider::valueChanged, this, [this](int speed) {
        mPlayback->setSpeed(speed, mClock->tickCount());
        rebuildTimeline(); // transitions are never longer than a slide's time at this speed
        drive();
    });
    return panel;
}

void ShowWindow::createShortcuts() {
    // The actions belong to the window and use a window-wide context, so the keys work whichever
    // child has the focus. Several keys may share one handler.
    const auto add = [this](QList<QKeySequence> keys, auto handler) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    add({Qt::Key_Space}, [this] { mPlayback->isPlaying() ? stop() : play(); });
    add({Qt::Key_Right, Qt::Key_PageDown, Qt::Key_Return, Qt::Key_Enter}, [this] { next(); });
    add({Qt::Key_Left, Qt::Key_PageUp}, [this] { previous(); });
    add({Qt::Key_Home}, [this] { firstSlide(); });
    add({Qt::Key_End}, [this] { lastSlide(); });
    // In fullscreen the first Esc goes back to the window and lets the show play on; a second one
    // stops it.
    add({Qt::Key_Escape}, [this] { mFullScreen ? setFullScreen(false) : stop(); });
    add({Qt::Key_Plus, Qt::Key_Equal}, [this] { changeSpeed(+1); });
    add({Qt::Key_Minus}, [this] { changeSpeed(-1); });
    add({Qt::Key_F11}, [this] { toggleFullScreen(); });
    add({Qt::Key_F1}, [this] { helpRequested(); });
}

void ShowWindow::centreControlPanel() {
    // Sits four pixels left of the true centre. A bar 572 wide with a panel of 337 gives 117 - 4 =
    // 113.
    const int left = (controlBar->width() - controlPanel->width()) / 2 - 4;
    controlPanel->move(left, (controlBar->height() - controlPanel->height()) / 2);
}

QSize ShowWindow::panelSize() const { return displayPanel->contentsRect().size(); }

// One target is remembered, so a second call with another widget moves the double click to that
// widget; the earlier one no longer matches in eventFilter().
void ShowWindow::watchForDoubleClick(QWidget* widget) {
    mDoubleClickTarget = widget;
    widget->installEventFilter(this);
}

// The timer fires once and calls play(). A pending start is dropped by play(), stop() and closing,
// but not by Previous, Next or the selector.
void ShowWindow::setAutoStartDelay(int ms) { mAutoStartTimer->setInterval(ms); }
void ShowWindow::startAutoStart() { mAutoStartTimer->start(); }
void ShowWindow::cancelAutoStart() { mAutoStartTimer->stop(); }

// ---- Showing, closing

void ShowWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    centreControlPanel();
    focusControls();
}

// The display panel takes the focus when the bar is hidden, since a hidden widget cannot hold it.
void ShowWindow::focusControls() {
    if (controlBar->isVisible()) controlPanel->setFocus();
    else displayPanel->setFocus();
}

void ShowWindow::closeEvent(QCloseEvent* event) {
    mAutoStartTimer->stop();
    mPlayback->stop();
    // Run after the machine has stopped, so that the music fades, the timers stop and the screen
    // saver is released before the window goes away.
    drive();
    setFullScreen(false);
    event->accept();
}

void ShowWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // In fullscreen the bar is outside the layout and would keep its old place and width, so it is
    // put at the bottom edge by hand.
    if (mFullScreen && !controlBar->isHidden())
        controlBar->setGeometry(0, height() - ControlBarHeight, width(), ControlBarHeight);
    centreControlPanel();
}

// ---- Commands

void ShowWindow::play() {
    mAutoStartTimer->stop();
    if (!mFullScreen) controlBar->setVisible(wantsControlBar());
    // Catches a changed number of slides. A change of delay or motion that leaves the count alone
    // is not noticed here and needs its own call to rebuildTimeline().
    if (mTimeline.slideCount() != slideCount()) rebuildTimeline();
    mPlayback->play();
    drive();
}

// The position has to be read before the machine stops, because elapsedOnSlide() returns mStillMs
// as soon as nothing plays. Clearing mOutgoing drops a running transition, so the kept frame shows
// the incoming slide alone.
void ShowWindow::stop() {
    mAutoStartTimer->stop();
    // A stopped show keeps the frame it stood at.
    if (mPlayback->isPlaying()) mStillMs = elapsedOnSlide();
    mOutgoing = -1;
    mPlayback->stop();
    drive();
    if (rendersFrames()) motionView->update();
}

void ShowWindow::previous() {
    mPlayback->previous();
    drive();
}

void ShowWindow::next() {
    mPlayback->next();
    drive();
}

void ShowWindow::firstSlide() {
    mPlayback->jumpTo(0);
    drive();
}

void ShowWindow::lastSlide() {
    mPlayback->jumpTo(slideCount() - 1);
    drive();
}

// The slider limits the value to its range. At either end the value does not change, no signal is
// sent, and neither the speed nor the timeline is touched.
void ShowWindow::changeSpeed(int delta) {
    // Through the slider, so it shows the speed; it moves also while disabled during play.
    speedSlider->setValue(speedSlider->value() + delta);
}

// The selector counts from 1 and playback from 0, so position 3 selects slide 2. Moves made by
// refreshControls() are ignored; they would otherwise start another selection and another drive().
void ShowWindow::selectorMoved(int position) {
    if (mMovingSelector) return;
    mPlayback->select(position - 1);
    drive();
}

void ShowWindow::wake() {
    mPlayback->tick(mClock->tickCount());
    drive();
}

bool ShowWindow::isScreenSaverInhibited() const { return mScreenSaver->isInhibited(); }

// In a show of five, slide 4 is followed by 0 when looping and by -1 when not. A looping show of
// one slide also gives -1, since a slide does not count as its own successor.
int ShowWindow::followingSlide(int index) const {
    const int count = slideCount();
    int following = index + 1;
    if (following >= count) {
        if (!loops()) return -1;
        following = 0;
    }
    return following == index ? -1 : following;
}

// ---- Driving the machine

void ShowWindow::drive() {
    // The loop rule is read from the program each time, so a changed setting takes effect at the
    // next command or timer step.
    PlaybackRules rules = mPlayback->rules();
    rules.loop = loops();
    mPlayback->setRules(rules);
    while (const std::optional<int> index = mPlayback->takeDisplayRequest()) {
        displaySlide(*index);
        // The slide's time starts once it is on screen, so a slow load does not shorten it.
        if (mPlayback->phase() == PlaybackPhase::Showing) {
            mPlayback->slideShown(mClock->tickCount());
            // Replaces the provisional moment noteIncoming() stored before painting, so the frames
            // and the machine measure the slide from the same tick.
            mDueAt = mPlayback->shownAt();
        }
    }
    followMusic();
    refreshControls();
    armStepTimer();
    armFrameTimer();
}

void ShowWindow::musicLeftOut(const std::vector<std::string>& notes) {
    QStringList lines;
    for (const std::string& note : notes) {
        lines << QString::fromStdString("Music: " + note);
        qWarning("%s", qUtf8Printable(lines.back()));
    }
    noticeLabel->setText(lines.join('\n'));
    // The width is fixed before adjustSize(), because the height of a wrapped label depends on it.
    // In a window 572 wide the label gets 556.
    noticeLabel->setFixedWidth(std::max(200, width() - 16));
    noticeLabel->adjustSize();
    noticeLabel->move(8, 8);
    noticeLabel->raise();
    noticeLabel->show();
    QTimer::singleShot(NoticeMs, noticeLabel, &QLabel::hide);
}

void ShowWindow::followMusic() {
    const bool playing = mPlayback->isPlaying();
    if (playing == mMusicStarted) return;
    // drive() runs many times during a show, so music is touched only when playing changes. The
    // flag is set before the virtual calls below, so a nested drive() from one of them does not
    // start the music twice; it is also set for a show without music.
    mMusicStarted = playing;
    if (!playing) {
        mMusic.finish();
        return;
    }
    const ShowMusic music = showMusic();
    if (music.isEmpty()) return;
    const std::vector<std::string> notes = mMusic.start(music);
    if (!notes.empty()) musicLeftOut(notes);
}

void ShowWindow::armStepTimer() {
    const std::optional<std::int32_t> due = mPlayback->nextDue();
    if (!due) {
        mStepTimer->stop();
        return;
    }
    // A moment already past gives a wait of 0, which wakes the machine at the next pass of the
    // event loop: due 5000 at tick 5200 is -200, raised to 0. Starting the timer again replaces
    // the earlier wait.
    mStepTimer->start(std::max(0, ticksUntil(*due, mClock->tickCount())));
}

void ShowWindow::refreshControls() {
    const bool playing = mPlayback->isPlaying();
    // A click toggles the checkable button by itself; this sets it back to what the machine is
    // really doing.
    playButton->setChecked(playing);
    for (QWidget* w : std::initializer_list<QWidget*>{preferencesButton, slideSelector, speedSlider,
                                                      firstSlideLabel, slideLabel, slideCountLabel,
                                                      slowerLabel, speedLabel, fasterLabel})
        if (w) w->setEnabled(!playing);
    const int count = slideCount();
    // Raised before setRange() as well as setValue(), because narrowing the range can move the
    // value and send valueChanged too.
    mMovingSelector = true;
    slideSelector->setRange(1, std::max(1, count));
    slideSelector->setValue(mPlayback->currentSlide() + 1);
    mMovingSelector = false;
    slideCountLabel->setText(QString::number(count));
    const QString image = mStyle.labelAccelerators ? "&Image " : "Image ";
    // Uses the slider's value rather than the machine's index, so the label agrees with the
    // selector; an empty show reads "Image 1" beside a count of 0.
    slideLabel->setText(image + QString::number(slideSelector->value()));
    mScreenSaver->setInhibited(playing);
}

// ---- Showing a slide

void ShowWindow::displaySlide(int index) {
    if (slideCount() <= 0) {
        clearDisplayPicture();
        motionView->hide();
        mShownSlide = -1;
        captionView->clear();
        return;
    }
    if (mTimeline.slideCount() != slideCount()) rebuildTimeline();
    const TSlideRecord& slide = slideRecord(index);
    // The caption first: in fullscreen its strip comes and goes with the slide's text, and
    // the picture is fitted to the room that leaves.
    showCaption(slide);
    if (mFullScreen) placeCaptionStrip();
    // Must come before the painting below, since paintFrame() takes the slide and its timing from
    // what this stores.
    noteIncoming(index);
    if (rendersFrames()) {
        clearDisplayPicture();
        motionView->setGeometry(displayPanel->contentsRect());
        motionView->show();
        motionView->raise();
        if (isVisible()) motionView->repaint();
    } else {
        motionView->hide();
        drawDisplayPicture(index);
        // Drawn now rather than at the next pass of the event loop, so the slide is on screen
        // when its time starts.
        if (isVisible()) displayPanel->repaint();
    }
    // Sent after the paint but before drive() starts the slide's time, so work done by a slot or
    // by slideOnScreen() is not taken from that time.
    emit slideDisplayed(index);
    slideOnScreen(index);
}

// ---- Frames through the renderer

bool ShowWindow::rendersFrames() const {
    // The cast is needed because frameSource() is not const. It is asked on drives and paints
    // alike, so an override should do little more than hand out its source.
    return const_cast<ShowWindow*>(this)->frameSource() != nullptr && (mShowMoves || mFullScreen);
}

// Reads every slide again and works out whether any has a transition or a pan-and-zoom. The
// renderer's cache and the stopped position refer to the old timeline and are dropped with it. The
// view itself is switched at the next displaySlide() or updateFullScreenLayout().
void ShowWindow::rebuildTimeline() {
    std::vector<TimelineSlideInput> inputs;
    const int count = slideCount();
    inputs.reserve(std::size_t(std::max(0, count)));
    mShowMoves = false;
    for (int i = 0; i < count; ++i) {
        const PlaybackSlide slide = mShow->slide(i);
        TimelineSlideInput in;
        in.delaySeconds = slide.delaySeconds;
        in.holdForAudio = slide.holdForAudio;
        in.motion = slide.motion;
        mShowMoves = mShowMoves || !in.motion.transition.isCut() ||
                     in.motion.panZoom.mode != PanZoomMode::Off;
        inputs.push_back(in);
    }
    mTimeline = Timeline(inputs, {.speed = mPlayback->speed(), .loop = loops()});
    mRenderer.clearCache();
    mStillMs = 0;
    // With fewer slides than before, a remembered index may lie past the end; -1 means no slide.
    if (mShownSlide >= count) mShownSlide = -1;
    if (mOutgoing >= count) mOutgoing = -1;
}

QSize ShowWindow::frameCoverSize(int index) const {
    const QSize panel = panelSize();
    // A slide the timeline does not know yet is given the plain panel size.
    if (index < 0 || index >= mTimeline.slideCount()) return panel;
    return coverSizeFor(mTimeline.slide(index), panel);
}

void ShowWindow::noteIncoming(int index) {
    const std::int32_t now = mClock->tickCount();
    // Redrawing the same slide while it is not running keeps mStillMs, so a stopped show stays at
    // the frame it stood at.
    if (index == mShownSlide && mPlayback->phase() != PlaybackPhase::Showing) return;
    // While the show plays, the slide on screen leaves under the one coming in.
    const bool playing = mPlayback->phase() == PlaybackPhase::Showing;
    // If slide 2 is on screen and 3 comes in during play, mOutgoing becomes 2 and takes over its
    // due moment, which is why mDueAt is copied before it is overwritten. Stepping while stopped
    // leaves -1, and the new slide appears without a transition.
    mOutgoing = playing && mShownSlide >= 0 && mShownSlide != index ? mShownSlide : -1;
    mOutgoingDueAt = mDueAt;
    mShownSlide = index;
    mDueAt = now;
    mStillMs = 0;
}

std::int64_t ShowWindow::elapsedOnSlide() const {
    if (!mPlayback->isPlaying()) return mStillMs;
    // The arguments are swapped to give time passed rather than time left: tick 12000 with a due
    // moment of 11500 gives 500. A due moment still ahead counts as 0.
    return std::max<std::int64_t>(0, ticksUntil(mClock->tickCount(), mDueAt));
}

FrameState ShowWindow::liveFrame() const {
    FrameState state;
    if (mShownSlide < 0 || mShownSlide >= mTimeline.slideCount()) return state;
    const TimedSlide& slide = mTimeline.slide(mShownSlide);
    const std::int64_t u = elapsedOnSlide();
    // A slide held for its sound moves on for the sound's length.
    std::int64_t span = slide.visibleMs;
    // The extra time is added to the visible span so the movement stretches over it. With
    // visibleMs 6000, lengthMs 5000 and a held sound of 8000, the span is 6000 + 3000 = 9000.
    if (const std::int64_t held = mPlayback->heldSoundLengthMs(); held > slide.lengthMs)
        span += held - slide.lengthMs;
    state.incoming = {mShownSlide, fraction(u, span)};
    // The outgoing slide is part of the frame until the transition time is used up: with
    // transitionMs 1000, u = 250 gives a progress of 0.25, and from u = 1000 the incoming slide
    // stands alone.
    if (mOutgoing >= 0 && mOutgoing < mTimeline.slideCount() && mPlayback->isPlaying() &&
        slide.transitionMs > 0 && u < slide.transitionMs) {
        const TimedSlide& before = mTimeline.slide(mOutgoing);
        const std::int64_t sinceBefore = std::max<std::int64_t>(0, ticksUntil(mClock->tickCount(), mOutgoingDueAt));
        // Measured from its own due moment, so the movement of the outgoing slide goes on through
        // the transition instead of starting again.
        state.outgoing = {mOutgoing, fraction(sinceBefore, before.visibleMs)};
        state.transition = slide.transition;
        state.progress = fraction(u, slide.transitionMs);
    }
    return state;
}

void ShowWindow::armFrameTimer() {
    bool moving = false;
    if (rendersFrames() && mPlayback->isPlaying() && mShownSlide >= 0 &&
        mShownSlide < mTimeline.slideCount()) {
        const FrameState state = liveFrame();
        // A slide without pan-and-zoom needs frames during its transition only; one with it needs
        // them until its movement is complete. After that the timer rests and the last frame
        // stays.
        moving = state.inTransition() ||
                 (mTimeline.slide(mShownSlide).panZoom.mode != PanZoomMode::Off &&
                  state.incoming.panProgress < 1.0);
    }
    // A running timer is left alone, because starting it again would begin its interval anew and
    // delay the next frame each time drive() runs.
    if (moving && !mFrameTimer->isActive()) mFrameTimer->start();
    else if (!moving) mFrameTimer->stop();
}

void ShowWindow::paintFrame(QPainter& painter) {
    SlideSource* source = frameSource();
    const QRect area = motionView->rect();
    const QColor background = mFullScreen ? QColor(Qt::black) : displayPanel->palette().color(QPalette::Window);
    if (!source || mShownSlide < 0) {
        painter.fillRect(area, background);
        return;
    }
    const FrameState state = liveFrame();
    mRenderer.draw(painter, area, mTimeline, state, *source, {background, mFullScreen});
    // Sent from inside the paint event, so a slot must not repaint this view synchronously.
    emit frameDrawn(state.incoming.slide, state.inTransition() ? state.progress : 1.0);
}

void ShowWindow::showCaption(const TSlideRecord& slide) {
    // This also decides the fullscreen strip: placeCaptionStrip() reads the box's own hidden flag,
    // which holds even while the parents are hidden.
    captionView->setVisible(slide.ShowText != 0);
    captionView->clear();
    captionView->setFont(captionFont(recordText(slide.TextFontName.view()), slide.TextFontSize,
                                      slide.TextFontStyle));
    QPalette palette = captionView->palette();
    palette.setColor(QPalette::Text, captionColour(slide.TextFontColor));
    captionView->setPalette(palette);
    captionView->setPlainText(recordText(slide.CaptionText.view()).trimmed());
    // Measured last, because the height needed depends on the font and the text set above.
    if (!mFullScreen && slide.ShowText != 0) growCaptionStrip();
}

void ShowWindow::growCaptionStrip() {
    // Moves height from the picture to the caption and keeps the sum. From 305 and 61, a need of
    // 90 gives 276 and 90, while a need of 250 is held at half of 366, which is 183. False means
    // nothing was gained, and this ends the loop below.
    const auto grow = [this](int needed) {
        QList<int> sizes = splitter->sizes();
        if (sizes.size() != 2 || needed <= sizes[1]) return false;
        const int total = sizes[0] + sizes[1];
        const int height = std::min(needed, total / 2);
        if (height <= sizes[1]) return false;
        sizes[1] = height;
        sizes[0] = total - height;
        splitter->setSizes(sizes);
        return true;
    };
    grow(captionHeightNeeded(*captionView));
    // The box's own layout has the last word: while it still scrolls, a line more.
    const int line = QFontMetrics(captionView->font()).lineSpacing();
    // Bounded to 20 added lines. Before the window is on screen the box is not visible and the
    // loop is skipped, leaving the estimate alone.
    for (int i = 0; i < 20 && captionView->isVisible(); ++i) {
        captionView->ensurePolished();
        if (captionView->verticalScrollBar()->maximum() <= 0) break;
        if (!grow(splitter->sizes().value(1) + line)) break;
    }
}

// ---- Fullscreen

void ShowWindow::toggleFullScreen() { setFullScreen(!mFullScreen); }

// The flag changes before the window does, because the resize and pointer handlers that run during
// the switch read it. The layout is updated last, for the new state.
void ShowWindow::setFullScreen(bool on) {
    if (on == mFullScreen) return;
    mFullScreen = on;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (on) {
        // The bar floats over the picture, so showing it does not shrink the picture.
        layout->removeWidget(controlBar);
        controlBar->hide();
        // Without tracking, widgets report moves only while a button is held, and the hidden
        // pointer and bar would not come back.
        for (QWidget* w : findChildren<QWidget*>()) w->setMouseTracking(true);
        setMouseTracking(true);
        // Installed on the application because a move goes to whichever child lies under the
        // pointer; it has to be removed again on the way out.
        qApp->installEventFilter(this);
        mPointerTimer->start();
        showFullScreen();
    } else {
        qApp->removeEventFilter(this);
        mPointerTimer->stop();
        unsetCursor();
        // Added at the end, which puts the bar back below the splitter.
        layout->addWidget(controlBar);
        controlBar->setVisible(wantsControlBar());
        showNormal();
    }
    updateFullScreenLayout();
}

void ShowWindow::updateFullScreenLayout() {
    leftMargin->setVisible(!mFullScreen);
    rightMargin->setVisible(!mFullScreen);
    pictureArea->setFrameStyle(mFullScreen ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
    QPalette black = displayPanel->palette();
    if (mFullScreen) {
        black.setColor(QPalette::Window, Qt::black);
        black.setColor(QPalette::Base, Qt::black); // picture viewports fill with Base
    }
    else black = palette();
    displayPanel->setPalette(black);
    setPicturePalette(black);
    pictureArea->setAutoFillBackground(mFullScreen);
    pictureArea->setPalette(black);
    placeCaptionStrip();
    // Fullscreen always draws through the renderer (its captions lie on the picture).
    if (mShownSlide >= 0 && mShownSlide < slideCount()) {
        // The slide on screen is fitted to the new layout without being displayed anew:
        // noteIncoming() is not called and slideDisplayed is not sent, so its time runs on
        // undisturbed.
        const int shown = mShownSlide;
        if (rendersFrames()) {
            clearDisplayPicture();
            motionView->setGeometry(displayPanel->contentsRect());
            motionView->show();
            motionView->raise();
        } else {
            motionView->hide();
            drawDisplayPicture(shown);
        }
        armFrameTimer();
    }
}

void ShowWindow::placeCaptionStrip() {
    // In fullscreen the renderer draws the caption over the picture, so the strip goes; the
    // picture has the whole screen, on black. Without the renderer, only a slide that shows
    // its text keeps the strip.
    captionStrip->setVisible(!mFullScreen || (!captionView->isHidden() && frameSource() == nullptr));
    splitter->refresh();
    // Lays the window out now rather than at the next event, so that callers reading the display
    // panel's rectangle straight afterwards get the new size.
    if (QLayout* outer = layout()) outer->activate();
}

void ShowWindow::pointerMoved(QPoint globalPos) {
    unsetCursor();
    mPointerTimer->start();
    // The zone is 77 pixels high, 24 more than the bar, so the bar stays while the pointer is on
    // it. On a screen 1080 high it begins at y = 1003.
    const bool nearBottom = mapFromGlobal(globalPos).y() >= height() - BottomZone;
    if (nearBottom == controlBar->isVisible()) return;
    if (nearBottom) {
        controlBar->setGeometry(0, height() - ControlBarHeight, width(), ControlBarHeight);
        controlBar->raise();
        controlBar->show();
        centreControlPanel();
    } else {
        controlBar->hide();
    }
}

bool ShowWindow::eventFilter(QObject* watched, QEvent* event) {
    // In fullscreen this filter sits on the application as well as on the panel, so one resize
    // comes through twice; overrides of displayPanelResized() must bear being called again with
    // the same size.
    if (watched == displayPanel && event->type() == QEvent::Resize) {
        motionView->setGeometry(displayPanel->contentsRect());
        displayPanelResized();
    } else if ((watched == mDoubleClickTarget || watched == motionView) &&
               event->type() == QEvent::MouseButtonDblClick) {
        toggleFullScreen();
        // Consuming the event keeps it from the filter on the widget itself, which would otherwise
        // toggle a second time when the application filter has seen it first.
        return true;
    } else if (mFullScreen && event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The application filter also sees moves in other windows, such as dialogs, and these must
        // not bring up the bar.
        if (widget->window() == this)
            pointerMoved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace slidora
