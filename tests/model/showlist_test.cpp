#include "model/showlist.h"

#include <gtest/gtest.h>

#include <string>

namespace slidora {
namespace {

using List = ShowList<std::string>;

TSlideRecord slideNamed(const std::string& name) { return newSlideRecord(name, {}); }

void appendNamed(List& list, const std::string& name) {
    ASSERT_TRUE(list.append(slideNamed(name)));
    list.thumb(list.SlideCount - 1) = "thumb:" + name;
}

std::string order(const List& list) {
    std::string s;
    for (int i = 0; i < list.SlideCount; ++i) {
        s += list.slide(i).ImageFile.str() + "=" + list.thumb(i) + " ";
    }
    return s;
}

TEST(ShowList, StartsEmptyWithResetAfterClear) {
    List list;
    EXPECT_EQ(list.SlideCount, 0);
    EXPECT_FALSE(list.ShowModified);
    EXPECT_TRUE(list.ResetAfterClear);
    EXPECT_TRUE(list.SlideClipboard.isEmpty());
}

TEST(ShowList, InsertAndRemoveMoveThumbnailsWithRecords) {
    List list;
    appendNamed(list, "a");
    appendNamed(list, "b");
    appendNamed(list, "c");
    ASSERT_TRUE(list.insert(1, slideNamed("x")));
    list.thumb(1) = "thumb:x";
    EXPECT_EQ(order(list), "a=thumb:a x=thumb:x b=thumb:b c=thumb:c ");
    ASSERT_TRUE(list.remove(0));
    EXPECT_EQ(order(list), "x=thumb:x b=thumb:b c=thumb:c ");
    EXPECT_FALSE(list.remove(3));
    EXPECT_FALSE(list.insert(5, slideNamed("y")));
}

TEST(ShowList, NeverHoldsMoreThanMaxSlides) {
    List list;
    for (int i = 0; i < MaxSlides; ++i) ASSERT_TRUE(list.append(slideNamed("s")));
    EXPECT_TRUE(list.isFull());
    EXPECT_FALSE(list.append(slideNamed("t")));
    EXPECT_FALSE(list.insert(0, slideNamed("t")));
    EXPECT_EQ(list.SlideCount, MaxSlides);
    std::vector<TSlideRecord> many(700, slideNamed("m"));
    list.replaceAll(many);
    EXPECT_EQ(list.SlideCount, MaxSlides);
}

TEST(ShowList, SlideAddedAfterClearCarriesNothingOfTheOldOne) {
    List list;
    TSlideRecord old = slideNamed("/old/long/path/name.jpg");
    old.CaptionText.assign("old caption");
    list.append(old);
    list.clear();
    EXPECT_EQ(list.SlideCount, 0);
    list.append(slideNamed("/n.jpg"));
    EXPECT_EQ(list.slide(0).ImageFile.str(), "/n.jpg");
    EXPECT_TRUE(list.slide(0).CaptionText.empty());
}

TEST(ShowList, ApplyDefaultsChangesOnlyTheThreeFields) {
    List list;
    TSlideRecord r = slideNamed("a");
    r.CaptionText.assign("keep");
    list.append(r);
    list.applyDefaults({9, false, true});
    EXPECT_EQ(list.slide(0).DelaySeconds, 9);
    EXPECT_EQ(list.slide(0).UseAudioTime, 0);
    EXPECT_EQ(list.slide(0).ShowText, 1);
    EXPECT_EQ(list.slide(0).CaptionText.str(), "keep");
}

} // namespace
} // namespace slidora
