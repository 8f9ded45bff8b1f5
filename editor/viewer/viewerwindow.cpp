#include "editor/viewer/viewerwindow.h"

#include "slideshow/text/recordtext.h"

#include "editor/document/showdocument.h"
#include "editor/shell/editorsettings.h"
#include "editor/shell/help.h"
#include "editor/shell/preferencesdialog.h"
#include "editor/viewer/slidepicture.h"
#include "editor/viewer/viewerslidesource.h"
#include "imaging/photo.h"
#include "platform/table/tiletable.h"

#include <QCloseEvent>
#include <QFrame>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace slidora {

/// The main window's show as the playback machine reads it.
class ViewerWindow::EditorShow : public PlaybackShow {
public:
    explicit EditorShow(const ShowDocument& document) : mDocument(document) {}
    int slideCount() const override { return mDocument.slideCount(); }
    PlaybackSlide slide(int index) const override {
        const TSlideRecord& record = mDocument.slide(index);
        return {record.DelaySeconds, record.UseAudioTime != 0, usableSound(record.AudioFile.view()),
                resolveMotion(mDocument.showMotion(), mDocument.motion(index))};
    }

private:
    const ShowDocument& mDocument;
};

// No parent: a window disabled with the main window would disable its child windows too, and
// the viewer must stay usable while the editor is disabled. The editor deletes it at exit.
ViewerWindow::ViewerWindow(const ShowDocument& document, const EditorSettings& settings,
                           QWidget& editor, PreferencesDialog* preferences)
    : ShowWindow(std::make_unique<EditorShow>(document), ShowWindowStyle{}), mDocument(document),
      mSettings(settings), mEditor(editor), mPreferences(preferences),
      mPrefetcher(std::make_unique<SlidePrefetcher>()),
      mFrameSource(std::make_unique<ViewerSlideSource>(document, *mPrefetcher)) {
    setObjectName("ViewerWindow");
    setWindowTitle("Slidora Viewer");
    picture = new Photo(displayPanel);
    picture->setObjectName("picture");
    picture->setAutoSize(PhotoFitted);
    picture->setFocusPolicy(Qt::NoFocus);
    picture->hide();
    watchForDoubleClick(picture->viewport());

    setAutoStartDelay(AutoStartMs);
    mRefitTimer = new QTimer(this);
    mRefitTimer->setSingleShot(true);
    mRefitTimer->setInterval(0);
    connect(mRefitTimer, &QTimer::timeout, this, [this] {
        if (slideCount() > 0)
            showPicture(mDocument.slide(playback().currentSlide()));
    });
    // Edits of the show's motion (the preferences' new delays, a hand-off) reach the timeline.
    connect(&document, &ShowDocument::showMotionChanged, this, [this] { rebuildTimeline(); });
    connect(&document, &ShowDocument::slidesChanged, this, [this] { rebuildTimeline(); });
    refreshControls();
}

ViewerWindow::~ViewerWindow() = default;

SlideSource* ViewerWindow::frameSource() { return mFrameSource.get(); }

ShowMusic ViewerWindow::showMusic() const { return mDocument.music(); }

// ---- Opening, showing, closing

void ViewerWindow::openShow(bool autoStart) {
    if (slideCount() <= 0) return;
    if (!isFullScreenShow()) controlBar->setVisible(wantsControlBar());
    mAutoStart = autoStart;
    mPrefetcher->clear();
    const bool wasVisible = isVisible();
    // A window of its own (not the editor's child): it opens over the editor, not wherever
    // the window manager puts new windows.
    if (!wasVisible && !isFullScreenShow()) {
        QRect placed(QPoint(), frameGeometry().size());
        placed.moveCenter(mEditor.frameGeometry().center());
        if (const QScreen* screen = mEditor.screen()) {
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
    if (wasVisible && autoStart) startAutoStart();
    mFrameSource->clear();
    rebuildTimeline();
    // Drawn once the window has its size, so the first picture is decoded for it.
    playback().rewind();
    drive();
}

void ViewerWindow::showEvent(QShowEvent* event) {
    ShowWindow::showEvent(event);
    if (event->spontaneous() || mOpen) return;
    mOpen = true;
    mEditorHidden = mSettings.value().hideEditor;
    if (mEditorHidden)
        mEditor.hide();
    else
        mEditor.setEnabled(false);
    if (mAutoStart) startAutoStart();
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
    ShowWindow::closeEvent(event);
    mPrefetcher->clear();
    mFrameSource->clear();
    if (mOpen) {
        mOpen = false;
        if (mEditorHidden)
            mEditor.show();
        else
            mEditor.setEnabled(true);
        emit editorBack();
    }
}

bool ViewerWindow::loops() const {
    return mSettings.value().loopSlideShow;
}

bool ViewerWindow::wantsControlBar() const {
    return mSettings.value().showSlideControls;
}

void ViewerWindow::helpRequested() { openHelpTopic(HelpTopicViewer); }

void ViewerWindow::openPreferences() {
    if (!mPreferences || playback().isPlaying()) return;
    // The dialog belongs to the main window, which is disabled or hidden now; lent to the
    // viewer for the time it is open, it is enabled and centred on the viewer.
    QWidget* owner = mPreferences->parentWidget();
    const Qt::WindowFlags flags = mPreferences->windowFlags();
    mPreferences->setParent(this, flags);
    mPreferences->setEnabled(true);
    mPreferences->openFromViewer();
    mPreferences->setParent(owner, flags);
    refreshControls();
}

void ViewerWindow::showChanged() {
    mPrefetcher->clear();
    mFrameSource->clear();
    rebuildTimeline();
    playback().showChanged();
    drive();
}

// ---- Showing a slide

const TSlideRecord& ViewerWindow::slideRecord(int index) const {
    return mDocument.slide(index);
}

void ViewerWindow::clearDisplayPicture() { picture->hide(); }

void ViewerWindow::drawDisplayPicture(int index) {
    showPicture(mDocument.slide(index));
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

void ViewerWindow::slideOnScreen(int index) {
    if (!mPrefetcher->isEnabled()) return;
    const int following = followingSlide(index);
    if (following < 0) return;
    const TSlideRecord& slide = mDocument.slide(following);
    if (slide.isBlank()) return;
    // The renderer's next picture at the size its frames need, before its transition starts.
    if (rendersFrames() && following < timeline().slideCount())
        mPrefetcher->prefetch(recordPath(slide.ImageFile.view()), frameCoverSize(following),
                              pictureFitFor(timeline().slide(following)));
    else
        mPrefetcher->prefetch(recordPath(slide.ImageFile.view()), panelSize());
}

// A new panel size asks for the picture at that size; the old one is not repainted in
// between (it would be stretched, or even decoded again at full size, for nothing).
void ViewerWindow::displayPanelResized() {
    if (rendersFrames()) return; // the renderer asks for pictures at the new size itself
    if (panelSize() == mShownPanel) return;
    if (!picture->isVisible()) {
        picture->setGeometry(QRect(QPoint(0, 0), panelSize()));
        return;
    }
    picture->setUpdate(false);
    mRefitTimer->start();
}

void ViewerWindow::setPicturePalette(const QPalette& palette) {
    picture->viewport()->setPalette(palette);
}

} // namespace slidora
