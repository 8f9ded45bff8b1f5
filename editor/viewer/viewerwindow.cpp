#include "editor/viewer/viewerwindow.h"

#include "editor/show/recordtext.h"

#include "editor/shell/help.h"
#include "editor/shell/mainwindow.h"
#include "editor/shell/preferencesdialog.h"
#include "editor/shell/waitwithmessages.h"
#include "editor/viewer/screensaverinhibitor.h"
#include "editor/viewer/slidepicture.h"
#include "imaging/photo.h"
#include "platform/table/tiletable.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace slidora {

namespace {

constexpr int ControlBarHeight = 53;
constexpr int SplitterWidth = 5;
constexpr int CaptionHeight = 61;
constexpr int MarginWidth = 75;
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
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

std::int32_t ticksUntil(std::int32_t due, std::int32_t now) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(due) - static_cast<std::uint32_t>(now));
}

} // namespace

/// The main window's show as the playback machine reads it.
class ViewerWindow::EditorShow : public PlaybackShow {
public:
    explicit EditorShow(MainWindow& main) : mMain(main) {}
    int slideCount() const override { return mMain.Show.SlideCount; }
    PlaybackSlide slide(int index) const override {
        const TSlideRecord& record = mMain.Show.slide(index);
        return {record.DelaySeconds, record.UseAudioTime != 0, usableSound(record.AudioFile.view())};
    }

private:
    MainWindow& mMain;
};

// No parent: a window disabled with the main window would disable its child windows too, and
// the viewer must stay usable while the editor is disabled. The editor deletes it at exit.
ViewerWindow::ViewerWindow(MainWindow& main, PreferencesDialog* preferences)
    : QWidget(nullptr, Qt::Window), mMain(main), mPreferences(preferences),
      mShow(std::make_unique<EditorShow>(main)),
      mPlayback(std::make_unique<Playback>(*mShow, mSound)),
      mPrefetcher(std::make_unique<SlidePrefetcher>()), mClock(&systemTickClock()) {
    setObjectName("ViewerWindow");
    setWindowTitle("Slidora Viewer");
    createControls();
    createShortcuts();

    mStepTimer = new QTimer(this);
    mStepTimer->setSingleShot(true);
    mStepTimer->setTimerType(Qt::PreciseTimer);
    connect(mStepTimer, &QTimer::timeout, this, &ViewerWindow::wake);
    mAutoStartTimer = new QTimer(this);
    mAutoStartTimer->setSingleShot(true);
    mAutoStartTimer->setInterval(AutoStartMs);
    connect(mAutoStartTimer, &QTimer::timeout, this, &ViewerWindow::play);
    mRefitTimer = new QTimer(this);
    mRefitTimer->setSingleShot(true);
    mRefitTimer->setInterval(0);
    connect(mRefitTimer, &QTimer::timeout, this, [this] {
        if (mShow->slideCount() > 0) showPicture(mMain.Show.slide(mPlayback->currentSlide()));
    });
    mPointerTimer = new QTimer(this);
    mPointerTimer->setSingleShot(true);
    mPointerTimer->setInterval(PointerHideMs);
    connect(mPointerTimer, &QTimer::timeout, this, [this] {
        if (mFullScreen) setCursor(Qt::BlankCursor);
    });
    mScreenSaver = new ScreenSaverInhibitor(this);

    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(DefaultClientSize);
    refreshControls();
}

ViewerWindow::~ViewerWindow() {
    mStepTimer->stop();
    mSound.stop();
}

// ---- Layout

void ViewerWindow::createControls() {
    pictureArea = new QFrame(this);
    pictureArea->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    leftMargin = new QFrame(pictureArea);
    rightMargin = new QFrame(pictureArea);
    leftMargin->setFixedWidth(MarginWidth);
    rightMargin->setFixedWidth(MarginWidth);
    displayPanel = new QFrame(pictureArea);
    displayPanel->setObjectName("displayPanel");
    displayPanel->setFocusPolicy(Qt::ClickFocus);
    displayPanel->setAutoFillBackground(true);
    picture = new Photo(displayPanel);
    picture->setObjectName("picture");
    picture->setAutoSize(PhotoFitted);
    picture->setFocusPolicy(Qt::NoFocus);
    picture->viewport()->installEventFilter(this);
    picture->hide();
    displayPanel->installEventFilter(this);
    auto* area = new QHBoxLayout(pictureArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    area->addWidget(leftMargin);
    area->addWidget(displayPanel, 1);
    area->addWidget(rightMargin);

    captionStrip = new QFrame(this);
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

QFrame* ViewerWindow::createControlPanel() {
    auto* panel = new QFrame(controlBar);
    panel->setObjectName("controlPanel");
    panel->setFocusPolicy(Qt::ClickFocus);

    firstSlideLabel = new QLabel("1", panel);
    slideLabel = new QLabel("&Image", panel);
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
    preferencesButton = new QPushButton("P&references...", panel);
    preferencesButton->setToolTip("Set Slidora Preferences");
    slowerLabel = new QLabel("-", panel);
    speedLabel = new QLabel("Sp&eed", panel);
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
    where->addWidget(firstSlideLabel);
    where->addWidget(slideSelector, 1);
    where->addWidget(slideCountLabel);
    auto* what = new QHBoxLayout;
    what->setSpacing(1);
    for (QToolButton* b : {previousButton, stopButton, playButton, nextButton}) what->addWidget(b);
    what->addSpacing(4);
    what->addWidget(preferencesButton);
    what->addSpacing(4);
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

    connect(previousButton, &QToolButton::clicked, this, &ViewerWindow::previous);
    connect(stopButton, &QToolButton::clicked, this, &ViewerWindow::stop);
    connect(playButton, &QToolButton::clicked, this, &ViewerWindow::play);
    connect(nextButton, &QToolButton::clicked, this, &ViewerWindow::next);
    connect(preferencesButton, &QPushButton::clicked, this, &ViewerWindow::openPreferences);
    connect(slideSelector, &QSlider::valueChanged, this, &ViewerWindow::selectorMoved);
    connect(speedSlider, &QSlider::valueChanged, this, [this](int speed) {
        mPlayback->setSpeed(speed, mClock->tickCount());
        drive();
    });
    return panel;
}

void ViewerWindow::createShortcuts() {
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
    add({Qt::Key_Escape}, [this] { mFullScreen ? setFullScreen(false) : stop(); });
    add({Qt::Key_Plus, Qt::Key_Equal}, [this] { changeSpeed(+1); });
    add({Qt::Key_Minus}, [this] { changeSpeed(-1); });
    add({Qt::Key_F11}, [this] { toggleFullScreen(); });
    add({Qt::Key_F1}, [] { openHelpTopic(HelpTopicViewer); });
}

void ViewerWindow::centreControlPanel() {
    const int left = (controlBar->width() - controlPanel->width()) / 2 - 4;
    controlPanel->move(left, (controlBar->height() - controlPanel->height()) / 2);
}

QSize ViewerWindow::panelSize() const { return displayPanel->contentsRect().size(); }

// ---- Opening, showing, closing

void ViewerWindow::openShow(bool autoStart) {
    if (mShow->slideCount() <= 0) return;
    if (!mFullScreen) controlBar->setVisible(mMain.AppSettings.ShowSlideControls);
    mAutoStart = autoStart;
    mPrefetcher->clear();
    const bool wasVisible = isVisible();
    // A window of its own (not the editor's child): it opens over the editor, not wherever
    // the window manager puts new windows.
    if (!wasVisible && !mFullScreen) {
        QRect placed(QPoint(), frameGeometry().size());
        placed.moveCenter(mMain.frameGeometry().center());
        if (const QScreen* screen = mMain.screen()) {
            const QRect area = screen->availableGeometry();
            const QPoint last(std::max(area.left(), area.right() + 1 - placed.width()),
                              std::max(area.top(), area.bottom() + 1 - placed.height()));
            placed.moveTopLeft({std::clamp(placed.left(), area.left(), last.x()),
                                std::clamp(placed.top(), area.top(), last.y())});
        }
        move(placed.topLeft());
    }
    show();
    raise();
    activateWindow();
    if (wasVisible && autoStart) mAutoStartTimer->start();
    // Drawn once the window has its size, so the first picture is decoded for it.
    mPlayback->rewind();
    drive();
}

void ViewerWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || mOpen) return;
    mOpen = true;
    mEditorHidden = mMain.AppSettings.HideEditor;
    if (mEditorHidden) mMain.hide();
    else mMain.setEnabled(false);
    centreControlPanel();
    if (mAutoStart) mAutoStartTimer->start();
    focusControls();
}

void ViewerWindow::focusControls() {
    if (controlBar->isVisible()) controlPanel->setFocus();
    else displayPanel->setFocus();
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
    mAutoStartTimer->stop();
    mPlayback->stop();
    drive();
    mPrefetcher->clear();
    setFullScreen(false);
    if (mOpen) {
        mOpen = false;
        if (mEditorHidden) mMain.show();
        else mMain.setEnabled(true);
        mMain.imageList->viewport()->update();
        mMain.showGrid->viewport()->update();
    }
    event->accept();
}

void ViewerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (mFullScreen && !controlBar->isHidden())
        controlBar->setGeometry(0, height() - ControlBarHeight, width(), ControlBarHeight);
    centreControlPanel();
}

// ---- Commands

void ViewerWindow::play() {
    mAutoStartTimer->stop();
    if (!mFullScreen) controlBar->setVisible(mMain.AppSettings.ShowSlideControls);
    mPlayback->play();
    drive();
}

void ViewerWindow::stop() {
    mAutoStartTimer->stop();
    mPlayback->stop();
    drive();
}

void ViewerWindow::previous() {
    mPlayback->previous();
    drive();
}

void ViewerWindow::next() {
    mPlayback->next();
    drive();
}

void ViewerWindow::firstSlide() {
    mPlayback->jumpTo(0);
    drive();
}

void ViewerWindow::lastSlide() {
    mPlayback->jumpTo(mShow->slideCount() - 1);
    drive();
}

void ViewerWindow::changeSpeed(int delta) {
    // Through the slider, so it shows the speed; it moves also while disabled during play.
    speedSlider->setValue(speedSlider->value() + delta);
}

void ViewerWindow::selectorMoved(int position) {
    if (mMovingSelector) return;
    mPlayback->select(position - 1);
    drive();
}

void ViewerWindow::openPreferences() {
    if (!mPreferences || mPlayback->isPlaying()) return;
    // The dialog belongs to the main window, which is disabled or hidden now; lent to the
    // viewer for the time it is open, it is enabled and centred on the viewer.
    QWidget* owner = mPreferences->parentWidget();
    const Qt::WindowFlags flags = mPreferences->windowFlags();
    mPreferences->setParent(this, flags);
    mPreferences->setEnabled(true);
    mPreferences->openFromViewer(mMain);
    mPreferences->setParent(owner, flags);
    refreshControls();
}

void ViewerWindow::showChanged() {
    mPrefetcher->clear();
    mPlayback->showChanged();
    drive();
}

void ViewerWindow::wake() {
    mPlayback->tick(mClock->tickCount());
    drive();
}

bool ViewerWindow::isScreenSaverInhibited() const { return mScreenSaver->isInhibited(); }

// ---- Driving the machine

void ViewerWindow::drive() {
    PlaybackRules rules = mPlayback->rules();
    rules.loop = mMain.AppSettings.LoopSlideShow;
    mPlayback->setRules(rules);
    while (const std::optional<int> index = mPlayback->takeDisplayRequest()) {
        displaySlide(*index);
        // The slide's time starts once it is on screen, so a slow load does not shorten it.
        if (mPlayback->phase() == PlaybackPhase::Showing) mPlayback->slideShown(mClock->tickCount());
    }
    refreshControls();
    armStepTimer();
}

void ViewerWindow::armStepTimer() {
    const std::optional<std::int32_t> due = mPlayback->nextDue();
    if (!due) {
        mStepTimer->stop();
        return;
    }
    mStepTimer->start(std::max(0, ticksUntil(*due, mClock->tickCount())));
}

void ViewerWindow::refreshControls() {
    const bool playing = mPlayback->isPlaying();
    playButton->setChecked(playing);
    for (QWidget* w : std::initializer_list<QWidget*>{preferencesButton, slideSelector, speedSlider,
                                                      firstSlideLabel, slideLabel, slideCountLabel,
                                                      slowerLabel, speedLabel, fasterLabel})
        w->setEnabled(!playing);
    const int count = mShow->slideCount();
    mMovingSelector = true;
    slideSelector->setRange(1, std::max(1, count));
    slideSelector->setValue(mPlayback->currentSlide() + 1);
    mMovingSelector = false;
    slideCountLabel->setText(QString::number(count));
    slideLabel->setText("&Image " + QString::number(slideSelector->value()));
    mScreenSaver->setInhibited(playing);
}

// ---- Showing a slide

void ViewerWindow::displaySlide(int index) {
    if (mShow->slideCount() <= 0) {
        picture->hide();
        captionView->clear();
        return;
    }
    const TSlideRecord& slide = mMain.Show.slide(index);
    // The caption first: in fullscreen its strip comes and goes with the slide's text, and
    // the picture is fitted to the room that leaves.
    showCaption(slide);
    if (mFullScreen) placeCaptionStrip();
    showPicture(slide);
    // Drawn now rather than at the next pass of the event loop, so the slide is on screen
    // when its time starts.
    if (isVisible()) displayPanel->repaint();
    emit slideDisplayed(index);
    prefetchAfter(index);
}

void ViewerWindow::showPicture(const TSlideRecord& slide) {
    mRefitTimer->stop();
    const QSize panel = panelSize();
    mShownPanel = panel;
    picture->setUpdate(false);
    picture->setAutoSize(PhotoFitted);
    picture->setGeometry(QRect(QPoint(0, 0), panel));
    const bool blank = slide.isBlank();
    if (blank) {
        picture->setDecodedFile(QString::fromLatin1(BlankImage.data(), BlankImage.size()), {});
    } else {
        const QString path = recordPath(slide.ImageFile.view());
        std::optional<imaging::DecodedPicture> decoded = mPrefetcher->take(path, panel);
        if (!decoded) decoded = decodeForPanel(path, panel);
        picture->setDecodedFile(path, std::move(*decoded));
    }
    const bool shown = !blank && picture->FXError() == PhotoErrorNone;
    if (shown) {
        if (const auto own = ownSizePlacement({picture->IWidth(), picture->IHeight()}, panel)) {
            picture->setAutoSize(PhotoOwnSize);
            picture->setGeometry(*own);
        }
    }
    picture->setVisible(shown);
    picture->setUpdate(true);
    picture->Redisplay();
}

void ViewerWindow::showCaption(const TSlideRecord& slide) {
    captionView->setVisible(slide.ShowText != 0);
    captionView->clear();
    captionView->setFont(captionFont(recordText(slide.TextFontName.view()), slide.TextFontSize,
                                      slide.TextFontStyle));
    QPalette palette = captionView->palette();
    palette.setColor(QPalette::Text, captionColour(slide.TextFontColor));
    captionView->setPalette(palette);
    captionView->setPlainText(recordText(slide.CaptionText.view()).trimmed());
}

void ViewerWindow::prefetchAfter(int index) {
    if (!mPrefetcher->isEnabled()) return;
    const int count = mShow->slideCount();
    int following = index + 1;
    if (following >= count) {
        if (!mMain.AppSettings.LoopSlideShow) return;
        following = 0;
    }
    if (following == index) return;
    const TSlideRecord& slide = mMain.Show.slide(following);
    if (slide.isBlank()) return;
    mPrefetcher->prefetch(recordPath(slide.ImageFile.view()), panelSize());
}

// A new panel size asks for the picture at that size; the old one is not repainted in
// between (it would be stretched, or even decoded again at full size, for nothing).
void ViewerWindow::refitLater() {
    if (panelSize() == mShownPanel) return;
    if (!picture->isVisible()) {
        picture->setGeometry(QRect(QPoint(0, 0), panelSize()));
        return;
    }
    picture->setUpdate(false);
    mRefitTimer->start();
}

// ---- Fullscreen

void ViewerWindow::toggleFullScreen() { setFullScreen(!mFullScreen); }

void ViewerWindow::setFullScreen(bool on) {
    if (on == mFullScreen) return;
    mFullScreen = on;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (on) {
        // The bar floats over the picture, so showing it does not shrink the picture.
        layout->removeWidget(controlBar);
        controlBar->hide();
        for (QWidget* w : findChildren<QWidget*>()) w->setMouseTracking(true);
        setMouseTracking(true);
        qApp->installEventFilter(this);
        mPointerTimer->start();
        showFullScreen();
    } else {
        qApp->removeEventFilter(this);
        mPointerTimer->stop();
        unsetCursor();
        layout->addWidget(controlBar);
        controlBar->setVisible(mMain.AppSettings.ShowSlideControls);
        showNormal();
    }
    updateFullScreenLayout();
}

void ViewerWindow::updateFullScreenLayout() {
    leftMargin->setVisible(!mFullScreen);
    rightMargin->setVisible(!mFullScreen);
    pictureArea->setFrameStyle(mFullScreen ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
    QPalette black = displayPanel->palette();
    if (mFullScreen) {
        black.setColor(QPalette::Window, Qt::black);
        black.setColor(QPalette::Base, Qt::black); // the picture's viewport fills with Base
    }
    else black = palette();
    displayPanel->setPalette(black);
    picture->viewport()->setPalette(black);
    pictureArea->setAutoFillBackground(mFullScreen);
    pictureArea->setPalette(black);
    placeCaptionStrip();
}

void ViewerWindow::placeCaptionStrip() {
    // In fullscreen only a slide that shows its text keeps the strip; the picture has the
    // rest of the screen, on black.
    captionStrip->setVisible(!mFullScreen || !captionView->isHidden());
    splitter->refresh();
    if (QLayout* outer = layout()) outer->activate();
}

void ViewerWindow::pointerMoved(QPoint globalPos) {
    unsetCursor();
    mPointerTimer->start();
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

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == displayPanel && event->type() == QEvent::Resize) {
        refitLater();
    } else if (watched == picture->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        toggleFullScreen();
        return true;
    } else if (mFullScreen && event->type() == QEvent::MouseMove && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this)
            pointerMoved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace slidora
