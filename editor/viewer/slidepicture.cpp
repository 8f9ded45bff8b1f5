/*
 * Decodes slide pictures near the size they are drawn at, and runs such decodes ahead of need on a
 * worker. The target size goes to the decoder first, and an area scale then removes what is still
 * too large. For read-ahead, the calling thread and the worker share a Job: its reference count
 * tells the worker whether anyone still wants it, and its mutex and condition hand the picture
 * back. mJob itself is touched by the calling thread only.
 */
#include "editor/viewer/slidepicture.h"

#include "imaging/codecs/scale.h"
#include "imaging/photo.h"

#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>

namespace slidora {

// Equality on either side already means fitting: 200 × 50 in a 200 × 100 panel gives nullopt,
// while 101 × 50 gives a rectangle at (50, 25).
std::optional<QRect> ownSizePlacement(QSize picture, QSize panel) {
    if (picture.width() >= panel.width() || picture.height() >= panel.height()) return std::nullopt;
    return QRect(panel.width() / 2 - picture.width() / 2, panel.height() / 2 - picture.height() / 2,
                 picture.width(), picture.height());
}

imaging::DecodedPicture decodeForPanel(const QString& path, QSize panel) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    const imaging::DecodeRequest request =
        panel.isEmpty() ? imaging::DecodeRequest{} : imaging::DecodeRequest{panel.width(), panel.height()};
    imaging::DecodedPicture decoded = Photo::decodeForLoad(path, request);
    if (!decoded.ok() || panel.isEmpty()) return decoded;
    // The decoder may have reduced the image already, so the choice between own size and fitting
    // must use the full dimensions.
    const QSize full(decoded.fullWidth, decoded.fullHeight);
    if (ownSizePlacement(full, panel)) return decoded;
    // The same size the photo control's fit mode draws at, so it paints these pixels as they are.
    const QSize shown = full.scaled(panel, Qt::KeepAspectRatio);
    imaging::Image& image = decoded.result.image;
    // Only ever shrinks. A 4000 × 3000 picture in a 1000 × 600 panel is shown at 800 × 600, so an
    // image decoded at 1000 × 750 is scaled down once more. If scaling yields nothing, the larger
    // image stays in use.
    if (!shown.isEmpty() && (image.width > shown.width() || image.height > shown.height())) {
        imaging::Image scaled = imaging::scaleArea(image, shown.width(), shown.height());
        if (!scaled.isNull()) image = std::move(scaled);
    }
    return decoded;
}

imaging::DecodedPicture decodeForFrame(const QString& path, QSize box, PictureFit fit) {
    if (fit == PictureFit::Contain) return decodeForPanel(path, box);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    const imaging::DecodeRequest request =
        box.isEmpty() ? imaging::DecodeRequest{} : imaging::DecodeRequest{box.width(), box.height()};
    imaging::DecodedPicture decoded = Photo::decodeForLoad(path, request);
    if (!decoded.ok() || box.isEmpty()) return decoded;
    // DCT scaling goes by eighths: what is left over is shrunk away once here rather than at
    // every frame.
    imaging::Image& image = decoded.result.image;
    const imaging::PictureSize cover = imaging::coverSize(image.width, image.height, request);
    if (image.width > cover.width || image.height > cover.height) {
        imaging::Image scaled = imaging::scaleArea(image, cover.width, cover.height);
        if (!scaled.isNull()) image = std::move(scaled);
    }
    return decoded;
}

// The request fields are set before the job is queued and not changed afterwards, so they are read
// without the lock; done and picture are guarded by the mutex.
struct SlidePrefetcher::Job {
    QString path;
    QSize panel;
    PictureFit fit = PictureFit::Contain;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    imaging::DecodedPicture picture;
};

SlidePrefetcher::SlidePrefetcher() {
    // One worker: a read-ahead that was dropped finishes before the next one starts, so at
    // most one large decode is in memory besides the picture on display.
    mPool.setMaxThreadCount(1);
}

SlidePrefetcher::~SlidePrefetcher() {
    // Letting go of the job first lets one that is still queued return without decoding, which
    // shortens the wait.
    clear();
    mPool.waitForDone();
}

void SlidePrefetcher::prefetch(const QString& path, QSize panel, PictureFit fit) {
    if (!mEnabled) return;
    if (mJob && mJob->path == path && mJob->panel == panel && mJob->fit == fit) return;
    auto job = std::make_shared<Job>();
    job->path = path;
    job->panel = panel;
    job->fit = fit;
    // Replacing mJob releases the previous job; if that one is still queued, the worker's closure
    // is left as its sole owner.
    mJob = job;
    mPool.start([job] {
        // A job dropped before it started is not decoded at all.
        if (job.use_count() == 1) return;
        imaging::DecodedPicture picture = decodeForFrame(job->path, job->panel, job->fit);
        std::lock_guard lock(job->mutex);
        job->picture = std::move(picture);
        job->done = true;
        job->finished.notify_all();
    });
}

std::optional<imaging::DecodedPicture> SlidePrefetcher::take(const QString& path, QSize panel,
                                                             PictureFit fit) {
    // mJob is emptied even on a mismatch, so a caller that wants to keep a different read-ahead
    // must ask holds() first.
    std::shared_ptr<Job> job = std::exchange(mJob, nullptr);
    if (!job || job->path != path || job->panel != panel || job->fit != fit) return std::nullopt;
    std::unique_lock lock(job->mutex);
    // The job may not have started yet. The reference held here keeps the count above one, so the
    // worker does not skip it and the wait ends. The predicate covers a worker that finished
    // before the wait began.
    job->finished.wait(lock, [&] { return job->done; });
    return std::move(job->picture);
}

bool SlidePrefetcher::holds(const QString& path, QSize panel, PictureFit fit) const {
    return mJob && mJob->path == path && mJob->panel == panel && mJob->fit == fit;
}

void SlidePrefetcher::clear() { mJob.reset(); }

void SlidePrefetcher::setEnabled(bool on) {
    mEnabled = on;
    if (!on) clear();
}

} // namespace slidora
