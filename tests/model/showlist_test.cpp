/*
 * Exercises the in-memory list of slides, with strings standing in for thumbnails so that no image
 * is needed. Each test fills a list through append or replaceAll and then looks at the count and
 * the records. The cases cover the upper limit on slides, reuse of a place after clear, and which
 * fields the defaults may touch.
 */
#include "model/showlist.h"

#include <gtest/gtest.h>

#include <string>

namespace slidora {
namespace {

using List = ShowList<std::string>;

TSlideRecord slideNamed(const std::string& name) { return newSlideRecord(name, {}); }

// The helper returns void because ASSERT_TRUE leaves by a plain return. The thumbnail is set after
// the append, when slideCount - 1 is the index of the new slide.
void appendNamed(List& list, const std::string& name) {
    ASSERT_TRUE(list.append(slideNamed(name)));
    list.thumb(list.slideCount - 1) = "thumb:" + name;
}

TEST(ShowList, StartsEmpty) {
    List list;
    EXPECT_EQ(list.slideCount, 0);
    EXPECT_TRUE(SlideClipboardEntry<std::string>{}.isEmpty());
}

// Insert, remove and move, with the thumbnails that travel with the records, are tested with
// the editor's tiles in tests/editor/grid/showlistmoves_test.cpp.

TEST(ShowList, NeverHoldsMoreThanMaxSlides) {
    List list;
    for (int i = 0; i < MaxSlides; ++i) ASSERT_TRUE(list.append(slideNamed("s")));
    EXPECT_TRUE(list.isFull());
    EXPECT_FALSE(list.append(slideNamed("t")));
    // A full list refuses an insert at the front too, rather than pushing the last slide out.
    EXPECT_FALSE(list.insert(0, slideNamed("t")));
    EXPECT_EQ(list.slideCount, MaxSlides);
    // replaceAll does not refuse an oversized set: it takes records up to the limit. This holds
    // only while 700 is more than MaxSlides.
    std::vector<TSlideRecord> many(700, slideNamed("m"));
    list.replaceAll(many);
    EXPECT_EQ(list.slideCount, MaxSlides);
}

TEST(ShowList, SlideAddedAfterClearCarriesNothingOfTheOldOne) {
    List list;
    // The old path and caption are longer than the new ones, so leftovers would show.
    TSlideRecord old = slideNamed("/old/long/path/name.jpg");
    old.CaptionText.assign("old caption");
    list.append(old);
    list.clear();
    EXPECT_EQ(list.slideCount, 0);
    list.append(slideNamed("/n.jpg"));
    EXPECT_EQ(list.slide(0).ImageFile.str(), "/n.jpg");
    EXPECT_TRUE(list.slide(0).CaptionText.empty());
}

TEST(ShowList, ApplyDefaultsChangesOnlyTheThreeFields) {
    List list;
    TSlideRecord r = slideNamed("a");
    r.CaptionText.assign("keep");
    list.append(r);
    // The values are the delay in seconds, use of the audio's time, and showing of text; the two
    // flags are stored in the record as 0 and 1.
    list.applyDefaults({9, false, true});
    EXPECT_EQ(list.slide(0).DelaySeconds, 9);
    EXPECT_EQ(list.slide(0).UseAudioTime, 0);
    EXPECT_EQ(list.slide(0).ShowText, 1);
    EXPECT_EQ(list.slide(0).CaptionText.str(), "keep");
}

// Which edits mark the show modified is the show document's business
// (tests/editor/document/showdocument_test.cpp).

TEST(ShowList, ReplacingAllTakesTheNewRecords) {
    List list;
    appendNamed(list, "a");
    const TSlideRecord records[] = {slideNamed("x"), slideNamed("y")};
    list.replaceAll(records);
    EXPECT_EQ(list.slideCount, 2);
    EXPECT_EQ(list.slide(1).ImageFile.str(), "y");
}

} // namespace
} // namespace slidora
