// The recent shows: newest first, each once, eight at most, kept in the settings at once and
// read back by the next editor; every use told to the desktop.
#include "editor/shell/recentshows.h"
#include "tests/support/memorysettingsstore.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace slidora {
namespace {

class RecentShowsTest : public ::testing::Test {
protected:
    // Stands in for the desktop by noting each path. The function captures the fixture, so it must
    // not be called after the fixture is gone.
    RecentShows::DesktopRecord desktop() {
        return [this](const QString& path) { toldDesktop << path; };
    }
    static QString show(int n) { return QString("/shows/show%1.sdx").arg(n); }

    test::MemorySettingsStore store;
    QStringList toldDesktop;
};

TEST_F(RecentShowsTest, NewestFirstEachOnce) {
    RecentShows recent(store, desktop());
    // Using show 1 again moves it to the front instead of adding a second entry, while the desktop
    // is told four times for three shows.
    for (int n : {1, 2, 3, 1}) recent.used(show(n));
    EXPECT_EQ(recent.paths(), QStringList({show(1), show(3), show(2)}));
    EXPECT_EQ(toldDesktop, QStringList({show(1), show(2), show(3), show(1)}))
        << "the desktop hears of every use";
}

TEST_F(RecentShowsTest, KeepsTheEightNewestInTheSettingsAtOnce) {
    RecentShows recent(store, desktop());
    QSignalSpy changes(&recent, &RecentShows::changed);
    // Ten uses for eight places: shows 1 and 2 drop out, leaving 10 down to 3. The signal still
    // comes once for each use, also when an old show is pushed out.
    for (int n = 1; n <= 10; ++n) recent.used(show(n));
    ASSERT_EQ(recent.paths().size(), RecentShows::MaxShows);
    EXPECT_EQ(recent.paths().first(), show(10));
    EXPECT_EQ(recent.paths().last(), show(3));
    EXPECT_EQ(changes.count(), 10);
    EXPECT_EQ(store.log.last(), "sync") << "kept before the editor closes";
    EXPECT_EQ(store.values.value("RECENT SHOW 1"), show(10));
    EXPECT_EQ(store.values.value("RECENT SHOW 8"), show(3));
    EXPECT_FALSE(store.values.contains("RECENT SHOW 9"));

    // A second object on the same store can know the list only from the stored values, so this
    // proves the order survives a restart.
    const RecentShows next(store, desktop());
    EXPECT_EQ(next.paths(), recent.paths());
}

TEST_F(RecentShowsTest, AShowThatIsGoneIsForgotten) {
    RecentShows recent(store, desktop());
    for (int n : {1, 2, 3}) recent.used(show(n));
    recent.forget(show(2));
    EXPECT_EQ(recent.paths(), QStringList({show(3), show(1)}));
    // Two shows need only the first two keys, so the third is removed and not left behind with an
    // old path.
    EXPECT_FALSE(store.values.contains("RECENT SHOW 3"));
    EXPECT_EQ(RecentShows(store, desktop()).paths(), recent.paths());
}

TEST_F(RecentShowsTest, AHandEditedListIsReadWithoutGapsOrRepeats) {
    store.values["RECENT SHOW 1"] = show(1);
    store.values["RECENT SHOW 2"] = "";
    store.values["RECENT SHOW 3"] = show(1);
    store.values["RECENT SHOW 4"] = show(4);
    // The empty second value is skipped without ending the read, the third repeats show 1 and is
    // dropped, and the fourth is still found.
    EXPECT_EQ(RecentShows(store, desktop()).paths(), QStringList({show(1), show(4)}));
}

TEST(RecentShowCaption, NumbersTheItemAndKeepsAmpersandsLiteral) {
    // Qt takes a single & in a menu text as the mark of the shortcut key, here the number, and
    // shows && as one &. An ampersand in the file name must therefore be doubled. The folder is
    // left out.
    EXPECT_EQ(recentShowCaption(1, "/a/b/Holiday.sdx"), "&1 Holiday.sdx");
    EXPECT_EQ(recentShowCaption(8, "/a/Tom & Jerry.sdx"), "&8 Tom && Jerry.sdx");
}

} // namespace
} // namespace slidora
