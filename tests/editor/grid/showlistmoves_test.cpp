// The list's moves keep records and thumbnails together, carry the spare position after the
// last slide along, and copy (rather than swap) thumbnails, so no old picture is left behind
// the last slide.
#include "model/showlist.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>

namespace slidora {
namespace {

using List = ShowList<std::string>;

// Gives each letter of names a slide and a thumbnail with the same text, so a record parted from
// its picture can be seen. The spare goes to position slideCount, which has a thumbnail but no
// slide.
List listOf(const std::string& names) {
    List list;
    for (char c : names) {
        list.append(newSlideRecord(std::string(1, c), {}));
        list.thumb(list.slideCount - 1) = std::string(1, c);
    }
    list.thumb(list.slideCount) = "spare";
    return list;
}

/// Records and thumbnails of positions 0..slideCount (the spare one included).
std::string positionsOf(const List& list) {
    // A thumbnail is written out only if it differs from its record: slide a with thumbnail b
    // reads "a(b)". The text after the bar is the spare.
    std::string s;
    for (int p = 0; p < list.slideCount; ++p) {
        s += list.slide(p).ImageFile.str() +
             (list.thumb(p) == list.slide(p).ImageFile.str() ? "" : "(" + list.thumb(p) + ")");
    }
    return s + "|" + list.thumb(list.slideCount);
}

TEST(ShowListMoves, InsertCarriesTheSpareAlong) {
    List list = listOf("abc");
    ASSERT_TRUE(list.insert(1, newSlideRecord("x", {})));
    // insert takes a record but no picture, so the caller has to set the thumbnail of the new
    // position.
    list.thumb(1) = "x";
    EXPECT_EQ(positionsOf(list), "axbc|spare");
}

TEST(ShowListMoves, RemoveBringsTheSpareDown) {
    List list = listOf("abc");
    ASSERT_TRUE(list.remove(0));
    EXPECT_EQ(positionsOf(list), "bc|spare");
    // Position 1 is now the last slide and the remove after it takes the only one, so the spare
    // comes down to 1 and then to 0.
    ASSERT_TRUE(list.remove(1));
    EXPECT_EQ(positionsOf(list), "b|spare");
    ASSERT_TRUE(list.remove(0));
    EXPECT_EQ(positionsOf(list), "|spare");
}

TEST(ShowListMoves, InsertIntoAnEmptyListMovesNothing) {
    List list;
    // Position 1 is outside the empty list's spare position 0, and the insert must not copy
    // position 0 over it.
    list.thumb(1) = "after";
    ASSERT_TRUE(list.insert(0, newSlideRecord("a", {})));
    list.thumb(0) = "a";
    EXPECT_EQ(list.thumb(1), "after");
    EXPECT_EQ(list.slideCount, 1);
}

// Both positions count from 0, and to is where the slide stands after the move, not a gap between
// slides: 2 to 6 puts slide 2 at index 6.
struct MoveCase {
    int from, to;
    const char* expected;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.from << " -> " << c.to;
}

class ShowListMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ShowListMove, ShiftsTheSlidesBetweenTowardThePlaceLeft) {
    List list = listOf("0123456789");
    // Moving a slide onto its own place, as in 4 to 4, also succeeds and changes nothing.
    ASSERT_TRUE(list.move(GetParam().from, GetParam().to));
    EXPECT_EQ(positionsOf(list), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Moves, ShowListMove,
                         ::testing::Values(MoveCase{2, 6, "0134562789|spare"},
                                           MoveCase{6, 2, "0162345789|spare"},
                                           MoveCase{0, 9, "1234567890|spare"},
                                           MoveCase{9, 0, "9012345678|spare"},
                                           MoveCase{4, 4, "0123456789|spare"}));

TEST(ShowListMoves, RefusesPositionsThatHoldNoSlide) {
    List list = listOf("abc");
    // Position 3 is the spare one: it has a thumbnail but no slide, so it can be neither source
    // nor target of a move. The insert is tried at 4, one beyond it. After all five refusals the
    // list must be unchanged.
    EXPECT_FALSE(list.move(1, 3));
    EXPECT_FALSE(list.move(3, 0));
    EXPECT_FALSE(list.move(-1, 0));
    EXPECT_FALSE(list.remove(3));
    EXPECT_FALSE(list.insert(4, newSlideRecord("y", {})));
    EXPECT_EQ(positionsOf(list), "abc|spare");
}

TEST(ShowListMoves, RemovedPicturesDoNotStayBehindTheLastSlide) {
    // A moved-from picture is swapped, not emptied: removal must copy.
    ShowList<QImage> list;
    QImage blank(4, 4, QImage::Format_RGB32);
    blank.fill(Qt::white);
    for (Qt::GlobalColor c : {Qt::red, Qt::green}) {
        list.append(newSlideRecord("x", {}));
        QImage tile(4, 4, QImage::Format_RGB32);
        tile.fill(c);
        list.thumb(list.slideCount - 1) = tile;
    }
    // Two slides were appended, so the blank picture sits at the spare position 2. Removing slide
    // 0 brings green down to 0 and white to 1, and red must be gone from both.
    list.thumb(2) = blank;
    ASSERT_TRUE(list.remove(0));
    EXPECT_EQ(list.thumb(0).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(list.thumb(1).pixelColor(0, 0), QColor(Qt::white));
}

} // namespace
} // namespace slidora
