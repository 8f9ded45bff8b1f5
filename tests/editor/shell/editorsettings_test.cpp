// The settings service: one value, read from the store, changed only through the service with
// each real change announced once, and written back as read.
#include "editor/shell/editorsettings.h"
#include "tests/support/memorysettingsstore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace slidora {
namespace {

TEST(EditorSettings, ReadsChangesAnnouncesAndWritesBackOneValue) {
    test::MemorySettingsStore store;
    store.values[settingkeys::DefaultDelay] = "9";
    store.values[settingkeys::SlideDirectory] = "/shows/";
    EditorSettings settings(store);
    QSignalSpy changed(&settings, &EditorSettings::changed);
    settings.read("/home/me/");
    EXPECT_EQ(settings.value().defaultDelay, 9);
    EXPECT_EQ(settings.value().slideFolder, "/shows/");
    EXPECT_EQ(settings.value().imageFolder, "/home/me/");
    ASSERT_EQ(changed.count(), 1);

    settings.setSlideFolder("/shows/");
    settings.update([](Settings& s) { s.defaultDelay = 9; });
    EXPECT_EQ(changed.count(), 1) << "setting what is there changes nothing";

    settings.setImageFolder("/pictures/");
    settings.update([](Settings& s) { s.loopSlideShow = false; });
    ASSERT_EQ(changed.count(), 3);
    EXPECT_FALSE(changed.last().first().value<Settings>().loopSlideShow);

    ASSERT_TRUE(settings.write().ok);
    EditorSettings again(store);
    again.read("/elsewhere/");
    EXPECT_EQ(again.value(), settings.value());
}

} // namespace
} // namespace slidora
