#include "model/showlist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace slidora {
namespace {

using List = ShowList<std::string>;

TSlideRecord slideNamed(const std::string& name) { return newSlideRecord(name, {}); }

void appendNamed(List& list, const std::string& name) {
    ASSERT_TRUE(list.append(slideNamed(name)));
    list.thumb(list.SlideCount - 1) = "thumb:" + name;
}

TEST(ShowList, StartsEmptyWithResetAfterClear) {
    List list;
    EXPECT_EQ(list.SlideCount, 0);
    EXPECT_FALSE(list.ShowModified);
    EXPECT_TRUE(list.ResetAfterClear);
    EXPECT_TRUE(list.SlideClipboard.isEmpty());
}

// Insert, remove and move, with the thumbnails that travel with the records, are tested with
// the editor's tiles in tests/editor/grid/showlistmoves_test.cpp.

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

// Every change of the slides marks the show modified, so the close question is never skipped;
// a refused edit changes nothing and marks nothing.
struct EditCase {
    const char* name;
    std::function<bool(List&)> edit;
    bool modifies;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class ShowListEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ShowListEdit, MarksTheShowModifiedOnlyWhenItChangesIt) {
    List list;
    appendNamed(list, "a");
    appendNamed(list, "b");
    list.ShowModified = false;
    GetParam().edit(list);
    EXPECT_EQ(list.ShowModified, GetParam().modifies);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ShowListEdit,
    ::testing::Values(
        EditCase{"append", [](List& l) { return l.append(slideNamed("c")); }, true},
        EditCase{"insert", [](List& l) { return l.insert(0, slideNamed("c")); }, true},
        EditCase{"remove", [](List& l) { return l.remove(1); }, true},
        EditCase{"move", [](List& l) { return l.move(0, 1); }, true},
        EditCase{"applyDefaults", [](List& l) { l.applyDefaults({}); return true; }, true},
        EditCase{"moveToItself", [](List& l) { return l.move(1, 1); }, false},
        EditCase{"refusedRemove", [](List& l) { return l.remove(2); }, false},
        EditCase{"refusedInsert", [](List& l) { return l.insert(5, slideNamed("c")); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowList, ReadingADocumentLeavesItUnmodified) {
    List list;
    appendNamed(list, "a");
    const TSlideRecord records[] = {slideNamed("x"), slideNamed("y")};
    list.replaceAll(records);
    EXPECT_FALSE(list.ShowModified);
    EXPECT_EQ(list.SlideCount, 2);
}

} // namespace
} // namespace slidora
