#pragma once
// Decodes the pictures of a print run ahead of the page being drawn, on worker threads, and
// hands them out strictly in print order. At most `lookAhead` pictures are decoded or waiting
// at any time, so memory stays flat however long the show is (see OrderedLookAhead).
//
// Threads: construct, take() and destroy on one thread (the one drawing the pages); the
// prepare function runs on worker threads and must touch no shared state. The destructor
// waits for the decodes still running and starts no other.

#include "imaging/orderedlookahead.h"

#include <QImage>
#include <QString>

#include <functional>

namespace slidora {

/// A picture ready to be drawn: decoded at the size its cell needs.
struct PreparedPicture {
    bool ok = false;
    int fullWidth = 0; ///< pixel size of the whole picture, which the fitting uses
    int fullHeight = 0;
    QImage image;  ///< already scaled to the pixels it will cover when `ok`
    QString error; ///< why it could not be loaded, when not `ok`
};

class PictureQueue {
public:
    using Prepare = std::function<PreparedPicture(int index)>;

    /// Prepares indices 0 … count − 1 in order with `prepare`.
    /// A prepare function that throws gives a picture that is not `ok`, with the reason.
    PictureQueue(int count, Prepare prepare, int lookAhead);

    /// The next picture in order (waits for its decode). Past the end: an empty result.
    PreparedPicture takeNext();

    /// Look-ahead that keeps every core busy while the caller draws.
    static int defaultLookAhead();

private:
    OrderedLookAhead<PreparedPicture> mPool;
};

} // namespace slidora
