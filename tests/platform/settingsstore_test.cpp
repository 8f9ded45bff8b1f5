/*
 * Holds the in-memory store and the ini file store to one shared set of cases, so that what is
 * tested against memory also holds for the file. The fixture builds a new store for each case
 * through the factory in its StoreKind. The cases after the shared ones concern the file store
 * alone: values read by a second store after sync, files edited by hand or damaged, a path that
 * cannot be written, and the default location.
 */
#include "tests/support/memorysettingsstore.h"
#include "platform/settingsstore.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace slidora {
namespace {

// Both stores keep the same promises; the editor is tested against the one in memory.
struct StoreKind {
    const char* label;
    std::function<std::unique_ptr<SettingsStore>(const QString& folder)> make;
};

// GoogleTest finds this by the argument's namespace and prints the label in failures; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const StoreKind& k, std::ostream* os) { *os << k.label; }

class SettingsStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    // Must stay declared before mStore, whose initializer uses its path. Members are destroyed in
    // reverse, so the store also goes before its folder is deleted.
    QTemporaryDir mDir;
    std::unique_ptr<SettingsStore> mStore = GetParam().make(mDir.path());
};

TEST_P(SettingsStoreContract, ValuesComeBackExactlyAsWritten) {
    // Texts that an ini format could easily alter: a backslash at the end, commas and separators,
    // outer spaces, a leading @, quotes, non-ASCII letters, and text that looks like a number.
    const QString values[] = {QStringLiteral("C:\\"),
                              QStringLiteral("/home/ann/Trip, 2020/=;#[x]"),
                              QStringLiteral("  spaced  "),
                              QStringLiteral("@at"),
                              QStringLiteral("\"quoted\""),
                              QString::fromUtf8("Été \xE2\x82\xAC"),
                              QStringLiteral("0x0A")};
    for (const QString& value : values) {
        // The same name is used each time, so every write after the first must also replace the
        // value before it.
        mStore->writeString(QStringLiteral("IMAGE DIRECTORY"), value);
        EXPECT_EQ(mStore->readString(QStringLiteral("IMAGE DIRECTORY")), value);
    }
}

TEST_P(SettingsStoreContract, EmptyValueIsNotAMissingValue) {
    EXPECT_FALSE(mStore->readString(QStringLiteral("HIDE EDITOR")).has_value());
    mStore->writeString(QStringLiteral("HIDE EDITOR"), QString());
    // An optional without a value never equals a QString, so this proves the name is present. Qt
    // treats null and empty strings as equal, so either may come back.
    EXPECT_EQ(mStore->readString(QStringLiteral("HIDE EDITOR")), QString());
}

TEST_P(SettingsStoreContract, RemoveTakesOnlyThatValue) {
    mStore->writeString(QStringLiteral("DEFAULT DELAY"), QStringLiteral("5"));
    mStore->writeString(QStringLiteral("LOOP SLIDE SHOW"), QStringLiteral("1"));
    mStore->remove(QStringLiteral("DEFAULT DELAY"));
    // Removing a name that was never written must do no harm, neither to the other value nor to
    // the sync below.
    mStore->remove(QStringLiteral("NEVER WRITTEN"));
    EXPECT_FALSE(mStore->readString(QStringLiteral("DEFAULT DELAY")).has_value());
    EXPECT_EQ(mStore->readString(QStringLiteral("LOOP SLIDE SHOW")), QStringLiteral("1"));
    EXPECT_TRUE(mStore->sync().ok);
}

// The label becomes the end of each test's name, so labels must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, SettingsStoreContract,
    ::testing::Values(
        StoreKind{"Memory", [](const QString&) { return std::make_unique<test::MemorySettingsStore>(); }},
        StoreKind{"Ini",
                  [](const QString& folder) {
                      return std::make_unique<IniSettingsStore>(folder + "/Slidora.conf");
                  }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(IniSettingsStore, SyncedValuesSurviveIntoTheNextRunAndParentFoldersAreMade) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/TolvaneImaging/Slidora.conf"));
    {
        // The inner block destroys this store before the second one opens the same path.
        IniSettingsStore store(path);
        store.writeString(QStringLiteral("SLIDE DIRECTORY"), QStringLiteral("/srv/shows"));
        store.writeString(QStringLiteral("DEFAULT DELAY"), QStringLiteral("7"));
        ASSERT_TRUE(store.sync().ok);
        EXPECT_TRUE(QFile::exists(path));
    }
    IniSettingsStore again(path);
    EXPECT_EQ(again.readString(QStringLiteral("SLIDE DIRECTORY")), QStringLiteral("/srv/shows"));
    EXPECT_EQ(again.readString(QStringLiteral("DEFAULT DELAY")), QStringLiteral("7"));
}

TEST(IniSettingsStore, ReadsAFileEditedByHand) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Slidora.conf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Unquoted text with a comma must come back as one string, and the spaces around the last
    // equals sign must not become part of the name or the value.
    file.write("[Slidora]\n"
               "DEFAULT DELAY=300\n"
               "IMAGE DIRECTORY=/home/ann/Trip, 2020\n"
               "SHOW TEXT ON EACH SLIDE = 1\n");
    file.close();
    IniSettingsStore store(path);
    EXPECT_EQ(store.readString(QStringLiteral("DEFAULT DELAY")), QStringLiteral("300"));
    EXPECT_EQ(store.readString(QStringLiteral("IMAGE DIRECTORY")),
              QStringLiteral("/home/ann/Trip, 2020"));
    EXPECT_EQ(store.readString(QStringLiteral("SHOW TEXT ON EACH SLIDE")), QStringLiteral("1"));
}

TEST(IniSettingsStore, DamagedFileKeepsWhatIsReadableAndIsWrittenAfresh) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Slidora.conf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The third line opens a quote and has no equals sign. The delay before it must survive as
    // "3". The directory after it is overwritten below, so nothing is promised about reading "/x".
    file.write("[Slidora]\nDEFAULT DELAY=3\n\"broken\nIMAGE DIRECTORY=/x\n");
    file.close();
    {
        IniSettingsStore store(path);
        EXPECT_EQ(store.readString(QStringLiteral("DEFAULT DELAY")), QStringLiteral("3"));
        store.writeString(QStringLiteral("IMAGE DIRECTORY"), QStringLiteral("/pics"));
        EXPECT_TRUE(store.sync().ok);
    }
    IniSettingsStore again(path);
    EXPECT_EQ(again.readString(QStringLiteral("DEFAULT DELAY")), QStringLiteral("3"));
    EXPECT_EQ(again.readString(QStringLiteral("IMAGE DIRECTORY")), QStringLiteral("/pics"));
}

TEST(IniSettingsStore, ReportsAFileThatCannotBeWritten) {
    QTemporaryDir dir;
    // A plain file stands where the parent folder would have to be, so the folder cannot be made,
    // not even by root.
    QFile blocker(dir.filePath(QStringLiteral("notafolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    IniSettingsStore store(dir.filePath(QStringLiteral("notafolder/Slidora.conf")));
    store.writeString(QStringLiteral("HIDE EDITOR"), QStringLiteral("0"));
    const SettingsSyncResult result = store.sync();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("notafolder"))) << result.message.toStdString();
}

TEST(IniSettingsStore, DefaultFileFollowsXdgConfigHome) {
    QTemporaryDir dir;
    // The array is null if the variable was unset and merely empty if it was set to nothing, which
    // lets the code below restore either state.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    // In test mode QStandardPaths ignores XDG_CONFIG_HOME, so the mode is off for just this one
    // call. It is on again before the checks, because the last one depends on it.
    QStandardPaths::setTestModeEnabled(false);
    const QString path = IniSettingsStore::defaultFilePath();
    QStandardPaths::setTestModeEnabled(true);
    if (saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_EQ(path, dir.path() + "/TolvaneImaging/Slidora.conf");
    // Under test mode nothing ever lands in the user's own folder.
    EXPECT_NE(IniSettingsStore::defaultFilePath(), path);
}

} // namespace
} // namespace slidora
