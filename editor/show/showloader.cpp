#include "editor/show/showloader.h"

#include "editor/show/showpaths.h"
#include "editor/show/slidethumbs.h"
#include "imaging/orderedlookahead.h"
#include "platform/table/tiletable.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <optional>

namespace slidora {

namespace {

/// Stores `path` in `field` when it fits whole; false when it would have to be cut.
template <std::size_t N> bool storePath(PString<N>& field, const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() > qsizetype(N)) return false;
    field.assign(std::string_view(bytes.constData(), bytes.size()));
    return true;
}

/// The slide's picture after repair; empty for a blank slide.
QString repairImagePath(TSlideRecord& slide, const QString& folder) {
    if (slide.isBlank()) return {};
    const QString stored = recordPath(slide.ImageFile.view());
    const QString found = findShowFile(folder, stored);
    if (found == stored) return stored;
    if (found.isEmpty() || !storePath(slide.ImageFile, found)) {
        slide.ImageFile.assign(BlankImage);
        return {};
    }
    return found;
}

void repairAudioPath(TSlideRecord& slide, const QString& folder) {
    const QString stored = recordPath(slide.AudioFile.view()).trimmed();
    if (stored.isEmpty()) return;
    const QString found = findShowFile(folder, stored);
    if (!found.isEmpty() && found != stored) storePath(slide.AudioFile, found);
}

} // namespace

std::vector<TSlideRecord> repairedRecords(std::span<const TSlideRecord> records,
                                          const QString& documentFolder) {
    std::vector<TSlideRecord> repaired(records.begin(), records.end());
    for (TSlideRecord& slide : repaired) {
        repairImagePath(slide, documentFolder);
        repairAudioPath(slide, documentFolder);
    }
    return repaired;
}

void ShowLoader::run(const std::function<void(int done)>& progress) {
    TileTable& grid = mShow.grid;
    SlideThumbs& thumbs = mThumbs;
    thumbs.screenBitsPerPixel = thumbs.readScreenDepth(mShow.window);
    const bool lowColour = thumbs.screenBitsPerPixel < 16;
    if (lowColour) grid.suspendPainting();
    ShowDocument& document = mShow.document;
    const int count = document.slideCount();
    // The paths were settled before the slides went in, so decoding can start at once.
    std::vector<QString> pictures;
    for (int i = 0; i < count; ++i)
        pictures.push_back(document.slide(i).isBlank()
                               ? QString()
                               : recordPath(document.slide(i).ImageFile.view()));
    // The pictures are decoded on worker threads a few slides ahead of the tile being drawn,
    // so this thread draws while the others decode.
    const imaging::DecodeRequest request =
        SlideThumbs::thumbnailRequest(thumbs.readDevicePixelRatio(mShow.window));
    const int workers = std::max(1, QThread::idealThreadCount());
    OrderedLookAhead<std::optional<imaging::DecodedPicture>> decoder(
        pictures.size(),
        [&pictures, request](std::size_t i) -> std::optional<imaging::DecodedPicture> {
            if (pictures[i].isEmpty()) return std::nullopt;
            return Photo::decodeForLoad(pictures[i], request);
        },
        workers, 2 * workers);
    for (int i = 0; i < count; ++i) {
        std::optional<imaging::DecodedPicture> picture =
            decoder.take(std::size_t(i)).value_or(std::nullopt);
        thumbs.drawSlideThumb(document, i, mShow.window, std::move(picture));
        progress(i + 1);
    }
    if (lowColour) grid.resumePainting();
}

} // namespace slidora
