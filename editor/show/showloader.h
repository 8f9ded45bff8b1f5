#pragma once
// Opens a show that was just read: missing pictures and sounds are looked for in the
// document's own folder before the slides go into the document, then each slide's tile is
// drawn, in slide order, and the progress is reported.

#include "editor/show/slidethumbs.h"
#include "model/sliderecord.h"

#include <QString>

#include <functional>
#include <span>
#include <vector>

namespace slidora {

/// `records` with every picture and sound that is not where the record says, but is in
/// `documentFolder` (which ends with a folder separator, or is empty), pointed there. A
/// picture found nowhere, or whose new path does not fit the record, makes the slide blank.
std::vector<TSlideRecord> repairedRecords(std::span<const TSlideRecord> records,
                                          const QString& documentFolder);

class ShowLoader {
public:
    /// Draws into `show`'s document with `thumbs`, reading the screen from its window.
    ShowLoader(ShowGridView show, SlideThumbs& thumbs) : mShow(show), mThumbs(thumbs) {}

    /// Draws the tile of every slide of the document; `progress` gets the number of slides
    /// done after each one.
    void run(const std::function<void(int done)>& progress);

private:
    ShowGridView mShow;
    SlideThumbs& mThumbs;
};

} // namespace slidora
