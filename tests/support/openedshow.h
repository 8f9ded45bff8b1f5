#pragma once
// Fills a show document for a test the way opening a file does: the slides are there with no
// history behind them, and the show is unmodified.

#include "editor/document/showdocument.h"

#include <QImage>
#include <QUndoStack>

#include <span>
#include <vector>

namespace slidora::test {

/// Puts `records` (with `tiles`, where given) after the document's last slide; false, and
/// nothing changed, when they do not all fit.
inline bool appendOpenedSlides(ShowDocument& document, std::span<const TSlideRecord> records,
                               std::span<const QImage> tiles = {}) {
    if (document.slideCount() + qsizetype(records.size()) > MaxSlides) return false;
    std::vector<TSlideRecord> allRecords(document.records().begin(), document.records().end());
    std::vector<QImage> allTiles;
    for (int p = 0; p < document.slideCount(); ++p) allTiles.push_back(document.tile(p));
    for (std::size_t i = 0; i < records.size(); ++i) {
        allRecords.push_back(records[i]);
        allTiles.push_back(i < tiles.size() ? tiles[i] : QImage());
    }
    // The show's transitions and pan-and-zoom stay; the new slides have none of their own.
    ShowExtension extension = document.extension();
    extension.slides.resize(allRecords.size());
    document.reset(allRecords, allTiles, extension);
    return true;
}

inline bool appendOpenedSlide(ShowDocument& document, const TSlideRecord& record,
                              const QImage& tile = {}) {
    return appendOpenedSlides(document, std::span(&record, 1), std::span(&tile, 1));
}

/// Writes `record` over the slide at `position`, as if the file had held it.
inline void rewriteOpenedSlide(ShowDocument& document, int position, const TSlideRecord& record) {
    std::vector<TSlideRecord> records(document.records().begin(), document.records().end());
    std::vector<QImage> tiles;
    for (int p = 0; p < document.slideCount(); ++p) tiles.push_back(document.tile(p));
    records.at(std::size_t(position)) = record;
    document.reset(records, tiles, document.extension());
}

/// The show has unsaved changes without an edit to undo (as after changes the history no
/// longer holds).
inline void markUnsaved(ShowDocument& document) { document.undoStack().resetClean(); }

} // namespace slidora::test
