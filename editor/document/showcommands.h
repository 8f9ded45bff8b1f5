#pragma once
// The show's history: one command class per kind of change, each holding the document. A
// user's edit is a macro of these on the undo stack, opened by a place mark and closed by
// another, so undo and redo also put the grid back where the edit found or left it.

#include "editor/document/slidechanges.h"
#include "model/showmusic.h"

#include <QUndoCommand>

#include <cstddef>
#include <functional>

namespace slidora {

class ShowDocument;

/// A change of the slides. The first redo is the change itself, made when it is pushed.
class SlideEditCommand : public QUndoCommand {
public:
    explicit SlideEditCommand(ShowDocument& document) : mDocument(document) {}
    /// Bytes the command keeps beside the show, tiles not counted.
    virtual std::size_t heldBytes() const { return sizeof(*this); }
    /// Calls `visit` with every tile the command keeps.
    virtual void forEachTile(const std::function<void(const QImage&)>& visit) const {
        (void)visit;
    }

protected:
    ShowDocument& mDocument;
};

/// A slide put in or taken out, kept whole with its tile.
class PlacedSlideCommand : public SlideEditCommand {
public:
    PlacedSlideCommand(ShowDocument& document, PlacedSlide slide)
        : SlideEditCommand(document), mSlide(std::move(slide)) {}
    std::size_t heldBytes() const override { return sizeof(*this); }
    void forEachTile(const std::function<void(const QImage&)>& visit) const override {
        visit(mSlide.tile);
    }
    int position() const { return mSlide.position; }

protected:
    PlacedSlide mSlide;
};

class InsertSlideCommand : public PlacedSlideCommand {
public:
    using PlacedSlideCommand::PlacedSlideCommand;
    void redo() override;
    void undo() override;
    /// A slide filled at once after it was put in (a paste) stays one insertion.
    void fill(const TSlideRecord& record, const QImage& tile);
};

class RemoveSlideCommand : public PlacedSlideCommand {
public:
    using PlacedSlideCommand::PlacedSlideCommand;
    void redo() override;
    void undo() override;
};

class MoveSlideCommand : public SlideEditCommand {
public:
    MoveSlideCommand(ShowDocument& document, int from, int to)
        : SlideEditCommand(document), mFrom(from), mTo(to) {}
    void redo() override;
    void undo() override;

private:
    int mFrom, mTo;
};

/// A slide written over in place (the properties dialog, a paste).
class ReplaceSlideCommand : public SlideEditCommand {
public:
    ReplaceSlideCommand(ShowDocument& document, int position, const TSlideRecord& after,
                        const QImage& afterTile);
    void redo() override;
    void undo() override;
    std::size_t heldBytes() const override { return sizeof(*this); }
    void forEachTile(const std::function<void(const QImage&)>& visit) const override {
        visit(mBeforeTile);
        visit(mAfterTile);
    }

private:
    int mPosition;
    TSlideRecord mBefore, mAfter;
    QImage mBeforeTile, mAfterTile;
};

class ApplyDefaultsCommand : public SlideEditCommand {
public:
    ApplyDefaultsCommand(ShowDocument& document, const SlideDefaults& defaults);
    void redo() override;
    void undo() override;
    std::size_t heldBytes() const override {
        return sizeof(*this) + mChange.before.capacity() * sizeof(mChange.before[0]);
    }

private:
    DefaultsApplied mChange;
};

/// A slide's own transition and pan-and-zoom set (the properties dialog's Motion group, a
/// paste).
class SlideMotionCommand : public SlideEditCommand {
public:
    SlideMotionCommand(ShowDocument& document, int position, const SlideMotion& after);
    void redo() override;
    void undo() override;

private:
    int mPosition;
    SlideMotion mBefore, mAfter;
};

/// The show's default transition and pan-and-zoom set (the Show Settings dialog).
class ShowMotionCommand : public SlideEditCommand {
public:
    ShowMotionCommand(ShowDocument& document, const ShowMotion& after);
    void redo() override;
    void undo() override;

private:
    ShowMotion mBefore, mAfter;
};

/// The show's music set (the Show Settings dialog's Music page).
class ShowMusicCommand : public SlideEditCommand {
public:
    ShowMusicCommand(ShowDocument& document, const ShowMusic& after);
    void redo() override;
    void undo() override;

private:
    ShowMusic mBefore, mAfter;
};

/// Opens or closes an edit's macro: undoing the opening mark (the last thing undone) puts
/// the grid back where the edit found it; redoing the closing mark (the last thing redone)
/// puts it where the edit left it.
class GridPlaceMark : public SlideEditCommand {
public:
    enum class Edge { Opening, Closing };
    GridPlaceMark(ShowDocument& document, Edge edge, const GridPlace& place)
        : SlideEditCommand(document), mEdge(edge), mPlace(place) {}
    void redo() override;
    void undo() override;

private:
    Edge mEdge;
    GridPlace mPlace;
    bool mPushed = false;
};

} // namespace slidora
