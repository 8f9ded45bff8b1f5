/*
 * Carries out, undoes and repeats the edits of a show. Each command keeps the values for both
 * directions and passes them to the document's low-level write methods. Pushing a command runs
 * redo at once, so constructors only record state and must run while the document still holds the
 * old values.
 */
#include "editor/document/showcommands.h"

#include "editor/document/showdocument.h"

#include <utility>

namespace slidora {

void InsertSlideCommand::redo() { mDocument.putSlide(mSlide); }
void InsertSlideCommand::undo() { mDocument.takeSlide(mSlide.position); }

// Updates the inserted slide and the command's own copy together, so undo followed by redo brings
// back the filled slide. The slide must still be at the stored position.
void InsertSlideCommand::fill(const TSlideRecord& record, const QImage& tile) {
    mSlide.record = record;
    mSlide.tile = tile;
    mDocument.writeSlide(mSlide.position, record, tile);
}

void RemoveSlideCommand::redo() { mDocument.takeSlide(mSlide.position); }
void RemoveSlideCommand::undo() { mDocument.putSlide(mSlide); }

void MoveSlideCommand::redo() { mDocument.moveSlide(mFrom, mTo); }
// Swapping the arguments reverses the move: 2 to 5 is undone by 5 to 2.
void MoveSlideCommand::undo() { mDocument.moveSlide(mTo, mFrom); }

// Reads the old record and tile from the document, so build it before changing the slide.
ReplaceSlideCommand::ReplaceSlideCommand(ShowDocument& document, int position,
                                         const TSlideRecord& after, const QImage& afterTile)
    : SlideEditCommand(document), mPosition(position), mBefore(document.slide(position)),
      mAfter(after), mBeforeTile(document.tile(position)), mAfterTile(afterTile) {}

void ReplaceSlideCommand::redo() { mDocument.writeSlide(mPosition, mAfter, mAfterTile); }
void ReplaceSlideCommand::undo() { mDocument.writeSlide(mPosition, mBefore, mBeforeTile); }

ApplyDefaultsCommand::ApplyDefaultsCommand(ShowDocument& document, const SlideDefaults& defaults)
    : SlideEditCommand(document), mChange{defaults, {}} {
    // Saves one entry per slide, in slide order.
    mChange.before.reserve(std::size_t(document.slideCount()));
    for (const TSlideRecord& r : document.records())
        mChange.before.push_back({r.DelaySeconds, r.UseAudioTime, r.ShowText});
}

void ApplyDefaultsCommand::redo() { mDocument.writeDefaults(mChange, true); }
void ApplyDefaultsCommand::undo() { mDocument.writeDefaults(mChange, false); }

SlideMotionCommand::SlideMotionCommand(ShowDocument& document, int position,
                                       const SlideMotion& after)
    : SlideEditCommand(document), mPosition(position), mBefore(document.motion(position)),
      mAfter(after) {}

void SlideMotionCommand::redo() { mDocument.writeSlideMotion(mPosition, mAfter); }
void SlideMotionCommand::undo() { mDocument.writeSlideMotion(mPosition, mBefore); }

ShowMotionCommand::ShowMotionCommand(ShowDocument& document, const ShowMotion& after)
    : SlideEditCommand(document), mBefore(document.showMotion()), mAfter(after) {}

void ShowMotionCommand::redo() { mDocument.writeShowMotion(mAfter); }
void ShowMotionCommand::undo() { mDocument.writeShowMotion(mBefore); }

ShowMusicCommand::ShowMusicCommand(ShowDocument& document, const ShowMusic& after)
    : SlideEditCommand(document), mBefore(document.music()), mAfter(after) {}

void ShowMusicCommand::redo() { mDocument.writeMusic(mAfter); }
void ShowMusicCommand::undo() { mDocument.writeMusic(mBefore); }

// Undo runs commands in reverse, so a mark pushed before an edit restores the place after the
// slides are back; for redo, the mark pushed after it does.
void GridPlaceMark::redo() {
    // Pushing redoes a command at once; the grid is already where the edit put it then.
    const bool pushing = !std::exchange(mPushed, true);
    if (!pushing && mEdge == Edge::Closing) mDocument.restorePlace(mPlace);
}

void GridPlaceMark::undo() {
    if (mEdge == Edge::Opening) mDocument.restorePlace(mPlace);
}

} // namespace slidora
