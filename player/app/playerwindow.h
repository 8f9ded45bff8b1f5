#pragma once
// The stand-alone player's only window: plays the show unpacked beside the player in the shared
// show window, without the preferences button. Pictures come from the image data file through
// the imaging library's view control; sounds from the show folder. Playback starts by itself a
// second after the window was made and loops without end; the next slide's picture is loaded
// into a buffer of its own on a worker thread while the current one shows, and the first
// slide's while the window waits for the automatic start. The show's transitions and
// pan-and-zoom (carried after the slide list's records) are drawn by the shared frame renderer,
// its pictures still decoded by the imaging library.

#include "model/slidelistfile.h"
#include "slideshow/showwindow/showwindow.h"

#include <QMessageBox>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace slidora {

class ImageViewControl;
class ImagingLibraryImports;
class LibrarySlideSource;

class PlayerWindow : public ShowWindow {
    Q_OBJECT
public:
    static constexpr int AutoStartMs = 1000;
    static constexpr int DefaultWidth = 630;
    static constexpr int DefaultHeight = 470;

    /// Shows a message box; tests replace it to answer without a window.
    using MessageFunction = std::function<void(QMessageBox::Icon, const QString& text)>;

    /// Reads the show from `folder` (the slide list and image data must be there). `library`
    /// must outlive the window.
    PlayerWindow(const ImagingLibraryImports& library, const std::filesystem::path& folder,
                 MessageFunction message = {});
    ~PlayerWindow() override;

    ImageViewControl* picture;

    /// What reading the slide list gave.
    const SlideListRead& slideList() const { return mSlideList; }
    /// Whether the next slide's picture is being read ahead (benchmarks switch it off).
    void setReadAhead(bool on) { mReadAhead = on; }

protected:
    const TSlideRecord& slideRecord(int index) const override;
    void drawDisplayPicture(int index) override;
    void clearDisplayPicture() override;
    bool loops() const override { return true; }
    void slideOnScreen(int index) override;
    void displayPanelResized() override;
    void setPicturePalette(const QPalette& palette) override;
    SlideSource* frameSource() override;
    ShowMusic showMusic() const override;

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class FolderShow;
    struct ReadAhead {
        std::int32_t offset = -1;
        std::int32_t buffer = -1;
        std::future<void> load;
    };

    void readSlideList();
    void createPicture();
    std::optional<std::int32_t> pictureOffset(int index) const;
    std::int32_t loadedBuffer(std::int32_t offset);
    /// Starts loading the picture of slide `index` into a buffer of its own on a worker thread.
    void readAhead(int index);
    void dropReadAhead();
    void showVersion();

    const ImagingLibraryImports& mLibrary;
    std::filesystem::path mFolder;
    std::string mImageData;       ///< the image data file's name as the library is given it
    std::uint64_t mImageDataSize = 0;
    MessageFunction mMessage;
    FolderShow* mFolderShow;      ///< owned by the show window
    SlideListRead mSlideList;
    ReadAhead mReadAheadJob;
    std::unique_ptr<LibrarySlideSource> mFrameSource; ///< the renderer's pictures
    bool mReadAhead = true;
    bool mStarted = false;        ///< the library's start-up, ended when the window closes
};

} // namespace slidora
