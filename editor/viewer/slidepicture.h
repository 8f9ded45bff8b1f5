#pragma once
// Pictures for the viewer's display panel, decoded at the size the panel shows them, and the
// read-ahead of the next slide's picture on a worker thread.

#include "imaging/codecs/imagedecoder.h"
#include "slideshow/render/framerenderer.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace slidora {

/// Where a picture of `picture` pixels goes in a display panel of `panel` pixels: a picture
/// strictly narrower and strictly lower than the panel is drawn at its own size, centred
/// (halves truncated toward zero); any other picture is fitted into the whole panel, which
/// this returns as nullopt.
std::optional<QRect> ownSizePlacement(QSize picture, QSize panel);

/// Decodes `path` for a display panel of `panel` pixels: reduced in the decoder (DCT scaling
/// for JPEG) to just cover the panel, then shrunk to exactly the size the panel shows it at,
/// so painting needs no scaling. The full size stays in fullWidth × fullHeight. A picture that
/// is shown at its own size is returned whole. Thread-safe (touches no widget).
imaging::DecodedPicture decodeForPanel(const QString& path, QSize panel);

/// Decodes `path` for the frame renderer: for Contain as decodeForPanel (exactly the fitted
/// size), for Cover reduced to the smallest size that still covers `box`. Thread-safe.
imaging::DecodedPicture decodeForFrame(const QString& path, QSize box, PictureFit fit);

/// Reads the next slide's picture ahead on one worker thread. Holds at most one picture (the
/// one read ahead); the caller holds the one on display. A request that does not match what
/// is read ahead (another slide, another panel size) drops it.
///
/// Threads: call from the user-interface thread only; the worker only reads files and
/// decodes. Destroying the prefetcher waits for a decode that is running.
class SlidePrefetcher {
public:
    SlidePrefetcher();
    ~SlidePrefetcher();
    SlidePrefetcher(const SlidePrefetcher&) = delete;
    SlidePrefetcher& operator=(const SlidePrefetcher&) = delete;

    /// Starts reading `path` for a panel of `panel` pixels (decodeForFrame with `fit`), unless
    /// that is already under way.
    void prefetch(const QString& path, QSize panel, PictureFit fit = PictureFit::Contain);
    /// The picture read ahead for exactly this path, panel size and fit, waiting for the
    /// worker when it is still decoding it; nullopt (and the read-ahead dropped) otherwise.
    std::optional<imaging::DecodedPicture> take(const QString& path, QSize panel,
                                                PictureFit fit = PictureFit::Contain);
    /// Whether exactly this picture is read ahead (or being read).
    bool holds(const QString& path, QSize panel, PictureFit fit) const;
    /// Drops what is read ahead (the show changed).
    void clear();

    /// Switches reading ahead on or off (off drops what is read ahead).
    void setEnabled(bool on);
    bool isEnabled() const { return mEnabled; }

private:
    struct Job;
    std::shared_ptr<Job> mJob;
    QThreadPool mPool;
    bool mEnabled = true;
};

} // namespace slidora
