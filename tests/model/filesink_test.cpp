/*
 * Exercises replaceFile, which writes to a temporary file beside the target and then puts it in
 * the target's place, so that a failure leaves the old contents intact. Sinks derived from
 * FileSink are passed in to break one chosen step or to look at the temporary file midway; without
 * one, replaceFile does its own writing. Each test works in its own TempDir and judges by the
 * target's bytes, its permissions and the full list of names left in the folder.
 */
#include "model/filesink.h"

#include "recordfixtures.h"
#include "tests/imaging/tempdir.h"

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace slidora {
namespace {

using testing::readBytes;
using imaging::test::TempDir;
using testing::writeBytes;

// The two contents differ in letter and in length, so a mixed or partly written target can't pass
// for either.
const std::vector<std::uint8_t> OldContents(300, 'o');
const std::vector<std::uint8_t> NewContents(200000, 'n'); // several chunks

// The order must match the Names array in stepName, which is indexed by the value.
enum class FailAt { Create, FirstWrite, LaterWrite, Close };

// Lets the real file be made, then fails at one chosen step.
class FailingSink : public FileSink {
public:
    explicit FailingSink(FailAt at) : mAt(at) {}
    bool create(const std::filesystem::path& path) override {
        // Fails before the base class is called, so in this case no temporary file is ever made.
        if (mAt == FailAt::Create) return fail();
        return FileSink::create(path);
    }
    bool write(std::span<const std::uint8_t> bytes) override {
        ++mWrites;
        // LaterWrite fails on the third call, when earlier chunks are already in the file. This
        // relies on NewContents being passed on in at least three pieces; with fewer, nothing
        // would fail and the test would report it.
        if (mAt == FailAt::FirstWrite || (mAt == FailAt::LaterWrite && mWrites == 3)) return fail();
        return FileSink::write(bytes);
    }
    bool close() override {
        // The real file is closed even when a failure is to be reported, so the handle is not left
        // open.
        const bool closed = FileSink::close();
        return mAt == FailAt::Close ? fail() : closed;
    }

private:
    bool fail() {
        setError("simulated failure");
        return false;
    }
    FailAt mAt;
    int mWrites = 0;
};

// Gives each parameter a readable suffix in the test's name instead of a number.
std::string stepName(const ::testing::TestParamInfo<FailAt>& info) {
    constexpr const char* Names[] = {"Create", "FirstWrite", "LaterWrite", "Close"};
    return Names[static_cast<int>(info.param)];
}

class ReplaceFileFailure : public ::testing::TestWithParam<FailAt> {};

TEST_P(ReplaceFileFailure, KeepsTheTargetAndRemovesTheTemporaryFile) {
    TempDir dir;
    const auto target = dir / "show.sdx";
    writeBytes(target, OldContents);

    FailingSink sink(GetParam());
    const FileWriteResult result = replaceFile(target, NewContents, &sink);
    EXPECT_FALSE(result.ok);
    // The message must name the target the user knows as well as the reason set by the sink.
    EXPECT_NE(result.message.find(target.string()), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("simulated failure"), std::string::npos) << result.message;
    EXPECT_EQ(readBytes(target), OldContents);
    // The listing covers the whole folder, so a temporary file under any name would show up here.
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"show.sdx"});
}

INSTANTIATE_TEST_SUITE_P(Steps, ReplaceFileFailure,
                         ::testing::Values(FailAt::Create, FailAt::FirstWrite, FailAt::LaterWrite,
                                           FailAt::Close),
                         stepName);

// The first call finds no target and the second finds one, so both paths run in one folder.
TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOne) {
    TempDir dir;
    const auto target = dir / "Show.sdx";
    ASSERT_TRUE(replaceFile(target, OldContents).ok);
    EXPECT_EQ(readBytes(target), OldContents);
    ASSERT_TRUE(replaceFile(target, NewContents).ok);
    EXPECT_EQ(readBytes(target), NewContents);
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"Show.sdx"});
}

TEST(ReplaceFile, KeepsThePermissionsOfTheReplacedFile) {
    namespace fs = std::filesystem;
    TempDir dir;
    const auto target = dir / "private.sdx";
    writeBytes(target, OldContents);
    // Owner-only access differs from the mode a new file gets under a common umask, so a
    // replacement that ignored the old mode would be noticed.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(replaceFile(target, NewContents).ok);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Looks at the temporary file while its bytes are being written, as another user would.
class WatchingSink : public FileSink {
public:
    bool create(const std::filesystem::path& path) override {
        mPath = path;
        return FileSink::create(path);
    }
    bool write(std::span<const std::uint8_t> bytes) override {
        // Only the first write records the mode, when the file exists but has none of its contents
        // yet. The optional stays empty if no write happens, and the comparison in the test then
        // fails.
        if (!mModeWhileWriting) mModeWhileWriting = std::filesystem::status(mPath).permissions();
        return FileSink::write(bytes);
    }
    std::optional<std::filesystem::perms> mModeWhileWriting;

private:
    std::filesystem::path mPath;
};

TEST(ReplaceFile, TheTemporaryFileIsPrivateWhileWrittenAndTheNewFileGetsTheUsualMode) {
    namespace fs = std::filesystem;
    TempDir dir;
    // The umask belongs to the whole process. It is fixed at 022 so the expected mode is known,
    // 0666 without 022 being 0644, and is put back before the first assertion that could leave the
    // test.
    const mode_t previousMask = ::umask(022);
    WatchingSink sink;
    const FileWriteResult result = replaceFile(dir / "show.sdx", NewContents, &sink);
    ::umask(previousMask);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(sink.mModeWhileWriting, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(dir / "show.sdx").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST(ReplaceFile, RemovesTheTemporaryFilesAKilledSaveLeftBehind) {
    TempDir dir;
    // Leftovers count as ours only if they carry this target's full name and exactly eight
    // lower-case letters or digits between ".~" and ".tmp".
    const std::vector<std::string> names = {
        "show.sdx.~a1b2c3d4.tmp",   // ours: removed
        "show.sdx.~zzzzzzzz.tmp",   // ours: removed
        "show.sdx.~A1B2C3D4.tmp",   // not a name we make
        "show.sdx.~a1b2c3d.tmp",    // too short
        "other.sdx.~a1b2c3d4.tmp",  // another document's
        "notes.txt"};
    for (const std::string& name : names) writeBytes(dir / name, OldContents);
    ASSERT_TRUE(replaceFile(dir / "show.sdx", NewContents).ok);
    // The list is sorted by byte value, so the upper-case name comes before the lower-case one.
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>({"notes.txt", "other.sdx.~a1b2c3d4.tmp",
                                                         "show.sdx", "show.sdx.~A1B2C3D4.tmp",
                                                         "show.sdx.~a1b2c3d.tmp"}));
}

// The folder is not created on the way; the message has to name the path that failed.
TEST(ReplaceFile, FailsCleanlyWhenTheFolderIsMissing) {
    TempDir dir;
    const FileWriteResult result = replaceFile(dir / "no-such-folder" / "show.sdx", NewContents);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("no-such-folder"), std::string::npos) << result.message;
}

TEST(ReplaceFile, FailsCleanlyWhenTheTargetCannotBeReplaced) {
    TempDir dir;
    std::filesystem::create_directory(dir / "show.sdx"); // a folder cannot be renamed over
    const FileWriteResult result = replaceFile(dir / "show.sdx", NewContents);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "show.sdx"));
    // The new contents were written before the replacement failed, so the temporary file has to be
    // removed at this late point too.
    EXPECT_EQ(dir.fileNames(), std::vector<std::string>{"show.sdx"});
}

TEST(ReplaceFile, FailsCleanlyInAReadOnlyFolder) {
    namespace fs = std::filesystem;
    TempDir dir;
    const auto target = dir / "show.sdx";
    writeBytes(target, OldContents);
    // Read and execute still allow listing the folder and opening files in it, but not creating
    // one, so the temporary file can't be made. TempDir gives the permission back when it is
    // destroyed.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    // The superuser passes this check in spite of the mode, and the save would then succeed.
    if (::access(dir.path().c_str(), W_OK) == 0)
        GTEST_SKIP() << "permissions do not bind here (root)";
    const FileWriteResult result = replaceFile(target, NewContents);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(readBytes(target), OldContents);
}

} // namespace
} // namespace slidora
