#include "player/app/playerwindow.h"

#include "player/app/libraryslidesource.h"
#include "player/app/showfolder.h"
#include "player/imageview/imageviewcontrol.h"
#include "player/imageview/imaginglibraryimports.h"
#include "platform/busycursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

namespace slidora {

namespace {

constexpr int ScaleOwnSize = 100;
/// The buffer id the control starts with before its automatic buffer replaces it.
constexpr std::int32_t FormBuffer = 1000;
constexpr std::size_t MaxLibraryText = 255;

void showMessageBox(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

/// The unpacked show as the playback machine reads it. The playback machine asks for a slide
/// at every step, so each slide's sound is looked up in the folder once, when the show is set.
class PlayerWindow::FolderShow : public PlaybackShow {
public:
    explicit FolderShow(std::filesystem::path folder) : mFolder(std::move(folder)) {}
    int slideCount() const override { return int(mRecords.size()); }
    PlaybackSlide slide(int index) const override {
        const TSlideRecord& record = mRecords[std::size_t(index)];
        return {record.DelaySeconds, record.UseAudioTime != 0, mSounds[std::size_t(index)],
                mMotions[std::size_t(index)]};
    }

    const TSlideRecord& record(int index) const { return mRecords[std::size_t(index)]; }
    const ShowMusic& music() const { return mMusic; }
    void setRecords(std::vector<TSlideRecord> records, const ShowExtension& extension) {
        mRecords = std::move(records);
        // The tracks are members of the bundle, found in the folder as the slides' sounds are;
        // one that is not there keeps its name, and is left out with a notice when it plays.
        mMusic = extension.music;
        for (std::string& track : mMusic.tracks)
            if (const auto found = player::slideSound(mFolder, track)) track = found->string();
        mSounds.clear();
        mMotions.clear();
        for (std::size_t i = 0; i < mRecords.size(); ++i) {
            mSounds.push_back(player::slideSound(mFolder, mRecords[i].AudioFile.view()).value_or(std::filesystem::path()));
            mMotions.push_back(resolveMotion(extension.show, i < extension.slides.size()
                                                                 ? extension.slides[i]
                                                                 : SlideMotion{}));
        }
    }

private:
    std::filesystem::path mFolder;
    std::vector<TSlideRecord> mRecords;
    std::vector<ResolvedMotion> mMotions;
    std::vector<std::filesystem::path> mSounds; ///< empty for no usable sound
    ShowMusic mMusic;
};

ShowMusic PlayerWindow::showMusic() const { return mFolderShow->music(); }

PlayerWindow::PlayerWindow(const ImagingLibraryImports& library, const std::filesystem::path& folder,
                           MessageFunction message)
    : ShowWindow(std::make_unique<FolderShow>(folder),
                 ShowWindowStyle{.preferencesButton = false, .labelAccelerators = false}),
      mLibrary(library), mFolder(folder), mMessage(message ? std::move(message) : showMessageBox),
      mFolderShow(&static_cast<FolderShow&>(playbackShow())) {
    setObjectName("PlayerWindow");
    setWindowTitle("Tolvane Slidora");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The player's Previous and Next stop a playing sound whenever the slide they land on has
    // a sound of its own; the show always loops.
    playback().setRules({.loop = true, .stepStopsSoundOnlyWhenHeld = false});

    mLibrary.startup();
    mLibrary.ordinal47(0);
    mStarted = true;
    createPicture();
    stopButton->installEventFilter(this);

    const std::optional<std::filesystem::path> data = player::findInFolder(mFolder, player::ImageDataName);
    if (data) {
        std::error_code error;
        mImageDataSize = std::filesystem::file_size(*data, error);
        // The library takes names of at most 255 bytes; a longer path is given relative to
        // the show folder, which the player makes its current folder.
        mImageData = data->string().size() <= MaxLibraryText ? data->string() : data->filename().string();
    }
    mFrameSource = std::make_unique<LibrarySlideSource>(
        mLibrary, mImageData, [this](int i) { return pictureOffset(i); },
        [this](int i) { return captionOfRecord(slideRecord(i)); });
    readSlideList();
    rebuildTimeline();

    resize(DefaultWidth, DefaultHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect placed(QPoint(), frameGeometry().size());
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }
    refreshControls();
    setAutoStartDelay(AutoStartMs);
    startAutoStart();
    // The first slide's picture is read while the automatic start waits its second.
    if (slideCount() > 0) readAhead(playback().currentSlide());
}

PlayerWindow::~PlayerWindow() {
    dropReadAhead();
    mFrameSource.reset();
    if (mStarted) mLibrary.shutdown();
}

void PlayerWindow::createPicture() {
    picture = new ImageViewControl(mLibrary, displayPanel);
    picture->setObjectName("picture");
    picture->setFocusPolicy(Qt::NoFocus);
    picture->beginFormRead();
    picture->setAttributes(ImageViewControl::Attribute::ScrollBars | ImageViewControl::Attribute::AntiAlias |
                           ImageViewControl::Attribute::DitherFast |
                           ImageViewControl::Attribute::DitherEnable |
                           ImageViewControl::Attribute::ScaleMax);
    picture->setScale(ScaleOwnSize);
    picture->setScaling(ImageViewControl::Scaling::ShrinkToFit);
    picture->setTool(ImageViewControl::ToolSlot::Control, 1);
    picture->setTool(ImageViewControl::ToolSlot::Shift, 2);
    picture->setViewBufferId(FormBuffer);
    picture->loaded();
    picture->setGeometry(displayPanel->contentsRect());
    watchForDoubleClick(picture);
}

void PlayerWindow::readSlideList() {
    const std::optional<std::filesystem::path> list = player::findInFolder(mFolder, player::SlideListName);
    {
        BusyCursor busy; // the hourglass while the slide list is read
        mSlideList = list ? slidora::readSlideList(*list) : SlideListRead{};
    }
    switch (mSlideList.status) {
    case SlideListStatus::Ok:
        break;
    case SlideListStatus::Damaged:
        // The whole records before the end still play; the rest would be empty slides.
        QApplication::beep();
        mMessage(QMessageBox::Warning,
                 QString("This show is damaged: only %1 of its %2 slides could be read.")
                     .arg(mSlideList.records.size())
                     .arg(mSlideList.announcedCount));
        break;
    case SlideListStatus::NotSlideList:
    case SlideListStatus::BadRecordSize:
    case SlideListStatus::BadCount:
        QApplication::beep();
        mMessage(QMessageBox::Critical, "Invalid Slidora File!");
        break;
    case SlideListStatus::ReadFailed:
        break; // a read error is not reported; the show stays empty
    }
    mFolderShow->setRecords(mSlideList.records, mSlideList.extension);
}

// ---- Showing a slide

const TSlideRecord& PlayerWindow::slideRecord(int index) const {
    return mFolderShow->record(index);
}

std::optional<std::int32_t> PlayerWindow::pictureOffset(int index) const {
    // "BLANK", and anything the builder cannot have written, shows as a blank slide.
    return player::imageOffset(slideRecord(index).ImageFile.view(), mImageDataSize);
}

void PlayerWindow::clearDisplayPicture() { picture->hide(); }

void PlayerWindow::drawDisplayPicture(int index) {
    const std::optional<std::int32_t> offset = pictureOffset(index);
    if (!offset) {
        // The old buffer stays behind the hidden view.
        picture->hide();
        return;
    }
    picture->show();
    const std::int32_t buffer = loadedBuffer(*offset);
    const std::int32_t shown = picture->viewBufferId();
    picture->setViewBufferId(buffer);
    mLibrary.freeBuffer(shown, {});
}

/// A buffer holding the picture at `offset`: the one read ahead when it is that picture,
/// otherwise loaded now.
std::int32_t PlayerWindow::loadedBuffer(std::int32_t offset) {
    if (mReadAheadJob.buffer >= 0 && mReadAheadJob.offset == offset) {
        mReadAheadJob.load.wait();
        mReadAheadJob.offset = -1;
        return std::exchange(mReadAheadJob.buffer, -1);
    }
    dropReadAhead();
    const std::int32_t buffer = mLibrary.newBuffer();
    mLibrary.loadFileAt(buffer, ShortString(mImageData), offset);
    return buffer;
}

// The view fills the panel; the library fits the picture to it at every paint.
void PlayerWindow::displayPanelResized() { picture->setGeometry(displayPanel->contentsRect()); }

SlideSource* PlayerWindow::frameSource() { return mFrameSource.get(); }

void PlayerWindow::slideOnScreen(int index) {
    const int following = followingSlide(index);
    if (following >= 0) readAhead(following);
}

void PlayerWindow::readAhead(int index) {
    if (!mReadAhead) return;
    if (rendersFrames() && index < timeline().slideCount()) {
        // The renderer's picture, painted at the size its frames need, before its transition
        // starts.
        mFrameSource->readAhead(index, frameCoverSize(index),
                                pictureFitFor(timeline().slide(index)));
        return;
    }
    const std::optional<std::int32_t> offset = pictureOffset(index);
    if (!offset || *offset == mReadAheadJob.offset) return;
    dropReadAhead();
    mReadAheadJob.offset = *offset;
    mReadAheadJob.buffer = mLibrary.newBuffer();
    // The library may load on any thread; the buffer is not shown until the load is done.
    mReadAheadJob.load = std::async(std::launch::async, [library = &mLibrary, data = mImageData,
                                                         buffer = mReadAheadJob.buffer, offset = *offset] {
        library->loadFileAt(buffer, ShortString(data), offset);
    });
}

void PlayerWindow::dropReadAhead() {
    if (mReadAheadJob.load.valid()) mReadAheadJob.load.wait();
    if (mReadAheadJob.buffer >= 0) mLibrary.freeBuffer(mReadAheadJob.buffer, {});
    mReadAheadJob = {};
}

void PlayerWindow::setPicturePalette(const QPalette& palette) {
    picture->setColor(palette.color(QPalette::Window));
}

// ---- Closing and the version box

void PlayerWindow::closeEvent(QCloseEvent* event) {
    ShowWindow::closeEvent(event);
    dropReadAhead();
    mFrameSource->clear();
}

void PlayerWindow::showVersion() { mMessage(QMessageBox::NoIcon, "Version 1.0"); }

bool PlayerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stopButton && event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        constexpr Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        if (release->button() == Qt::LeftButton && (release->modifiers() & all) == all &&
            stopButton->rect().contains(release->position().toPoint()))
            showVersion(); // then the release goes on to the button: the click stops
    }
    return ShowWindow::eventFilter(watched, event);
}

} // namespace slidora
