#pragma once
// The slides of a show: the slide records in play order with one thumbnail and one motion
// (the slide's own transition and pan-and-zoom) per slide, kept parallel. Used on the
// user-interface thread only.

#include "model/motion.h"
#include "model/sliderecord.h"

#include <array>
#include <memory>
#include <span>
#include <utility>

namespace slidora {

/// The editor's one-slide clipboard; empty while its record's image file is blank text.
template <typename Thumb> struct SlideClipboardEntry {
    TSlideRecord record{};
    Thumb thumb{};
    SlideMotion motion{};
    bool isEmpty() const;
};

/// `Thumb` is the thumbnail type (an image in the editor, anything copyable in tests), so the
/// list itself stays free of any toolkit.
template <typename Thumb> class ShowList {
public:
    static constexpr int Capacity = MaxSlides + 1; ///< one spare record beyond the limit

    ShowList() : mSlides(std::make_unique<TSlideRecord[]>(Capacity)),
                 mThumbs(std::make_unique<Thumb[]>(Capacity)),
                 mMotions(std::make_unique<SlideMotion[]>(Capacity)) {}

    int slideCount = 0;

    TSlideRecord& slide(int p) { return mSlides[checked(p)]; }
    const TSlideRecord& slide(int p) const { return mSlides[checked(p)]; }
    Thumb& thumb(int p) { return mThumbs[checked(p)]; }
    const Thumb& thumb(int p) const { return mThumbs[checked(p)]; }
    SlideMotion& motion(int p) { return mMotions[checked(p)]; }
    const SlideMotion& motion(int p) const { return mMotions[checked(p)]; }
    bool isFull() const { return slideCount >= MaxSlides; }

    /// Writes `record` at position slideCount and counts it. Refused (false) when full.
    bool append(const TSlideRecord& record, const SlideMotion& motion = {}) {
        if (isFull()) return false;
        mSlides[slideCount] = record;
        mMotions[slideCount] = motion;
        ++slideCount;
        return true;
    }

    /// Opens a gap at p and writes `record` there. Positions p..slideCount move up by one,
    /// the last first: the spare position after the last slide moves along, so the blank
    /// tile it holds stays after the last slide. Refused when full or p is outside
    /// 0..slideCount.
    bool insert(int p, const TSlideRecord& record, const SlideMotion& motion = {}) {
        if (isFull() || p < 0 || p > slideCount) return false;
        if (slideCount > 0)
            for (int i = slideCount; i >= p; --i) copySlot(i, i + 1);
        mSlides[p] = record;
        mMotions[p] = motion;
        ++slideCount;
        return true;
    }

    /// Moves positions p+1..slideCount down by one: the spare position comes down into the
    /// last place. Records past the count are not cleared.
    bool remove(int p) {
        if (p < 0 || p >= slideCount) return false;
        for (int i = p; i < slideCount; ++i) copySlot(i + 1, i);
        --slideCount;
        return true;
    }

    /// Moves the slide at `from` (record and thumbnail) to `to`; the slides between shift by
    /// one toward the place it left. Refused unless both are slides.
    bool move(int from, int to) {
        if (from < 0 || to < 0 || from >= slideCount || to >= slideCount) return false;
        const TSlideRecord record = mSlides[from];
        Thumb thumb = mThumbs[from];
        const SlideMotion motion = mMotions[from];
        if (from < to)
            for (int i = from; i < to; ++i) copySlot(i + 1, i);
        else
            for (int i = from; i > to; --i) copySlot(i - 1, i);
        mSlides[to] = record;
        mThumbs[to] = std::move(thumb);
        mMotions[to] = motion;
        return true;
    }

    /// Empties the list; records are not cleared.
    void clear() { slideCount = 0; }

    /// Replaces the list by `records` (at most MaxSlides are taken) with `motions` (a slide
    /// without one gets none of its own).
    void replaceAll(std::span<const TSlideRecord> records, std::span<const SlideMotion> motions = {}) {
        const std::size_t n = std::min<std::size_t>(records.size(), MaxSlides);
        std::copy_n(records.begin(), n, mSlides.get());
        for (std::size_t i = 0; i < n; ++i)
            mMotions[i] = i < motions.size() ? motions[i] : SlideMotion{};
        slideCount = static_cast<int>(n);
    }

    /// Gives every slide the new delay, hold-for-audio and show-text defaults.
    void applyDefaults(const SlideDefaults& d) {
        for (int i = 0; i < slideCount; ++i) {
            mSlides[i].DelaySeconds = d.delaySeconds;
            mSlides[i].UseAudioTime = d.holdSlideForAudio ? 1 : 0;
            mSlides[i].ShowText = d.showTextOnEachSlide ? 1 : 0;
        }
    }

    std::span<const TSlideRecord> records() const {
        return {mSlides.get(), static_cast<std::size_t>(slideCount)};
    }
    std::span<const SlideMotion> motions() const {
        return {mMotions.get(), static_cast<std::size_t>(slideCount)};
    }

private:
    static int checked(int p) { return p < 0 ? 0 : (p >= Capacity ? Capacity - 1 : p); }
    // A copy, not a move: a moved-from thumbnail may be swapped rather than emptied, which
    // would leave an old picture behind the last slide.
    void copySlot(int from, int to) {
        mSlides[to] = mSlides[from];
        mThumbs[to] = mThumbs[from];
        mMotions[to] = mMotions[from];
    }

    std::unique_ptr<TSlideRecord[]> mSlides;
    std::unique_ptr<Thumb[]> mThumbs;
    std::unique_ptr<SlideMotion[]> mMotions;
};

template <typename Thumb> bool SlideClipboardEntry<Thumb>::isEmpty() const {
    auto v = record.ImageFile.view();
    while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
    while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
    return v.empty();
}

} // namespace slidora
