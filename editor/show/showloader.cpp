#include "editor/show/showloader.h"

#include "editor/shell/mainform.h"
#include "editor/show/showpaths.h"
#include "editor/show/slidethumbs.h"
#include "platform/table/ovctable.h"

#include <QFile>
#include <QFileInfo>

namespace slidora {

namespace {

/// Stores `path` in `field` when it fits whole; false when it would have to be cut.
template <std::size_t N> bool storePath(PString<N>& field, const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() > qsizetype(N)) return false;
    field.assign(std::string_view(bytes.constData(), bytes.size()));
    return true;
}

/// The file of the same name in `folder`, when it exists.
QString besideDocument(const QString& folder, const QString& storedPath) {
    const QString candidate = folder + fileNamePart(storedPath);
    return QFileInfo(candidate).isFile() ? candidate : QString();
}

} // namespace

ShowLoader::ShowLoader(TMainFormslidora& main, QString documentFolder)
    : mMain(main), mFolder(std::move(documentFolder)) {}

void ShowLoader::repairImagePath(int position) {
    TSlideRecord& slide = mMain.Show.slide(position);
    const QString stored = recordPath(slide.ImageFile.view());
    if (QFileInfo(stored).isFile()) return;
    const QString found = besideDocument(mFolder, stored);
    if (found.isEmpty() || !storePath(slide.ImageFile, found)) slide.ImageFile.assign(BlankImage);
}

void ShowLoader::repairAudioPath(int position) {
    TSlideRecord& slide = mMain.Show.slide(position);
    const QString stored = recordPath(slide.AudioFile.view()).trimmed();
    if (stored.isEmpty() || QFileInfo(stored).isFile()) return;
    const QString found = besideDocument(mFolder, stored);
    if (!found.isEmpty()) storePath(slide.AudioFile, found);
}

void ShowLoader::run(const std::function<void(int done)>& progress) {
    OvcTable& grid = *mMain.OvcTable2;
    SlideThumbs& thumbs = mMain.thumbs();
    thumbs.ScreenBitsPerPixel = thumbs.readScreenDepth(&mMain);
    const bool lowColour = thumbs.ScreenBitsPerPixel < 16;
    if (lowColour) grid.suspendPainting();
    const int count = mMain.Show.SlideCount;
    for (int i = 0; i < count; ++i) {
        repairImagePath(i);
        repairAudioPath(i);
        thumbs.drawSlideThumb(mMain.Show, i, &mMain);
        progress(i + 1);
    }
    if (lowColour) grid.resumePainting();
}

} // namespace slidora
