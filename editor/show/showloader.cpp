#include "editor/show/showloader.h"

#include "editor/shell/mainwindow.h"
#include "editor/show/showpaths.h"
#include "editor/show/slidethumbs.h"
#include "platform/table/tiletable.h"

#include <QFile>
#include <QThread>

#include <deque>
#include <future>

namespace slidora {

namespace {

/// Stores `path` in `field` when it fits whole; false when it would have to be cut.
template <std::size_t N> bool storePath(PString<N>& field, const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() > qsizetype(N)) return false;
    field.assign(std::string_view(bytes.constData(), bytes.size()));
    return true;
}

/// Decodes the pictures of a show on worker threads, a few slides ahead of the one whose
/// tile is being drawn, so the user-interface thread draws while the others decode. The
/// codec layer shares no state, so the workers need no locking; results are taken in order.
class DecodeAhead {
public:
    DecodeAhead(std::vector<QString> paths, imaging::DecodeRequest request)
        : mPaths(std::move(paths)), mRequest(request),
          mAhead(std::max(2, 2 * QThread::idealThreadCount())) {}

    /// The picture of slide i (slides are taken in order, 0, 1, 2 ...); nullopt for a slide
    /// without a picture file.
    std::optional<imaging::DecodedPicture> take(std::size_t i) {
        while (mNext < mPaths.size() && mNext < i + mAhead) submit(mNext++);
        std::optional<imaging::DecodedPicture> result;
        if (!mPending.empty() && mPending.front().first == i) {
            result = mPending.front().second.get();
            mPending.pop_front();
        }
        return result;
    }

private:
    void submit(std::size_t i) {
        if (mPaths[i].isEmpty()) return;
        mPending.emplace_back(i, std::async(std::launch::async, &Photo::decodeForLoad,
                                            mPaths[i], mRequest));
    }

    std::vector<QString> mPaths;
    imaging::DecodeRequest mRequest;
    std::size_t mAhead;
    std::size_t mNext = 0;
    std::deque<std::pair<std::size_t, std::future<imaging::DecodedPicture>>> mPending;
};

} // namespace

ShowLoader::ShowLoader(MainWindow& main, QString documentFolder)
    : mMain(main), mFolder(std::move(documentFolder)) {}

QString ShowLoader::repairImagePath(int position) {
    TSlideRecord& slide = mMain.Show.slide(position);
    if (slide.isBlank()) return {};
    const QString stored = recordPath(slide.ImageFile.view());
    const QString found = findShowFile(mFolder, stored);
    if (found == stored) return stored;
    if (found.isEmpty() || !storePath(slide.ImageFile, found)) {
        slide.ImageFile.assign(BlankImage);
        return {};
    }
    return found;
}

void ShowLoader::repairAudioPath(int position) {
    TSlideRecord& slide = mMain.Show.slide(position);
    const QString stored = recordPath(slide.AudioFile.view()).trimmed();
    if (stored.isEmpty()) return;
    const QString found = findShowFile(mFolder, stored);
    if (!found.isEmpty() && found != stored) storePath(slide.AudioFile, found);
}

void ShowLoader::run(const std::function<void(int done)>& progress) {
    TileTable& grid = *mMain.showGrid;
    SlideThumbs& thumbs = mMain.thumbs();
    thumbs.ScreenBitsPerPixel = thumbs.readScreenDepth(&mMain);
    const bool lowColour = thumbs.ScreenBitsPerPixel < 16;
    if (lowColour) grid.suspendPainting();
    const int count = mMain.Show.SlideCount;
    // Paths are settled first (nothing visible changes), so decoding can start at once.
    std::vector<QString> pictures;
    for (int i = 0; i < count; ++i) pictures.push_back(repairImagePath(i));
    DecodeAhead decoder(std::move(pictures),
                        SlideThumbs::thumbnailRequest(thumbs.readDevicePixelRatio(&mMain)));
    for (int i = 0; i < count; ++i) {
        std::optional<imaging::DecodedPicture> picture = decoder.take(std::size_t(i));
        repairAudioPath(i);
        thumbs.drawSlideThumb(mMain.Show, i, &mMain, std::move(picture));
        progress(i + 1);
    }
    if (lowColour) grid.resumePainting();
}

} // namespace slidora
