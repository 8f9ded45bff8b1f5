// The binding of the imaging library: tables that are refused and why, library files that
// cannot be bound (missing, not a library, no entry point) and one that can, and the text
// wrappers' 255-byte limit both ways.
#include "fakeimaginglib.h"
#include "player/imageview/imaginglibraryimports.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>

namespace slidora {
namespace {

using test::call;
using test::fakeLibrary;
using test::Text;

// One table that must be refused: version and count go into the table as they stand here,
// nullOrdinal picks the one entry to blank, and errorMentions is a piece of the reason expected
// back.
struct BrokenTableCase {
    const char* name;
    std::uint32_t abiVersion;
    std::uint32_t count;
    // Zero can mean none because ordinals start at 1: testlibrary.c leaves entry 0 null, and that
    // library still binds.
    int nullOrdinal; ///< 0: none
    const char* errorMentions;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type; otherwise a failing case is printed as raw bytes.
void PrintTo(const BrokenTableCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenTable : public testing::TestWithParam<BrokenTableCase> {};

// Starts from a copy of the fake's table and spoils one thing per case, so the reason reported can
// come from that one thing alone.
TEST_P(BrokenTable, IsRefusedWithAReason) {
    const BrokenTableCase c = GetParam();
    const ImOrdinalTable* fake = test::fakeLibraryTable();
    std::array<ImProc, ImOrdinalCount> entries{};
    std::copy(fake->entries, fake->entries + ImOrdinalCount, entries.begin());
    if (c.nullOrdinal != 0)
        entries[c.nullOrdinal] = nullptr;
    // The table only points at the array, which therefore has to outlive the binding call. In the
    // ShortTable case all entries are still there and just the count is one less.
    const ImOrdinalTable table{c.abiVersion, c.count, entries.data()};

    const ImagingLibraryBinding binding = ImagingLibraryImports::bindTable(&table);

    EXPECT_EQ(binding.library, nullptr);
    EXPECT_NE(binding.error.find(c.errorMentions), std::string::npos) << binding.error;
}

// The expected texts hold literal numbers: version 2 is IM_ABI_VERSION + 1, and 118 entries is
// ImOrdinalCount - 1, with ordinal 118 as the last slot. A change of version or count in the
// header has to be followed here.
INSTANTIATE_TEST_SUITE_P(
    ImagingLibraryImports, BrokenTable,
    testing::Values(
        BrokenTableCase{"OtherVersion", IM_ABI_VERSION + 1, ImOrdinalCount, 0, "version is 2"},
        BrokenTableCase{"ShortTable", IM_ABI_VERSION, ImOrdinalCount - 1, 0, "118 entries"},
        BrokenTableCase{"NoSetViewTool", IM_ABI_VERSION, ImOrdinalCount, ImOrdSetViewTool,
                        "ImSetViewTool (ordinal 92)"},
        BrokenTableCase{"NoPaintCallback", IM_ABI_VERSION, ImOrdinalCount, ImOrdSetPaintCallback,
                        "ImSetPaintCallback (ordinal 118)"},
        BrokenTableCase{"NoLoadFileAt", IM_ABI_VERSION, ImOrdinalCount, ImOrdLoadFileAt,
                        "ImLoadFileAt (ordinal 2)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two ways of having no table: a null pointer, and a table whose version and count are right but
// whose entry array is null. The second has to be noticed before an entry is read.
TEST(ImagingLibraryImports, NoTableIsRefused) {
    EXPECT_EQ(ImagingLibraryImports::bindTable(nullptr).library, nullptr);
    const ImOrdinalTable withoutEntries{IM_ABI_VERSION, ImOrdinalCount, nullptr};
    const ImagingLibraryBinding binding = ImagingLibraryImports::bindTable(&withoutEntries);
    EXPECT_EQ(binding.library, nullptr);
    EXPECT_FALSE(binding.error.empty());
}

TEST(ImagingLibraryImports, LongerTableAndUnusedGapsAreAccepted) {
    // Entries the player never calls (ordinal 3, say) may be null, and a newer library may
    // hand out more entries than the player knows.
    const ImOrdinalTable* fake = test::fakeLibraryTable();
    // The five extra entries, 119 to 123, stay null from the initialiser. Binding must treat the
    // count as a minimum and not look at slots past the ones it knows.
    std::array<ImProc, ImOrdinalCount + 5> entries{};
    std::copy(fake->entries, fake->entries + ImOrdinalCount, entries.begin());
    const ImOrdinalTable table{IM_ABI_VERSION, ImOrdinalCount + 5, entries.data()};
    const ImagingLibraryBinding binding = ImagingLibraryImports::bindTable(&table);
    EXPECT_NE(binding.library, nullptr) << binding.error;
}

// The path comes from a function because the temporary directory exists only while the test runs.
struct FileCase {
    const char* name;
    std::function<std::string(const QTemporaryDir&)> makeFile;
    const char* errorMentions;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class UnbindableFile : public testing::TestWithParam<FileCase> {};

// The directory object lives to the end of the test, so a file made in it is still there when
// bindFile opens it.
TEST_P(UnbindableFile, IsRefusedWithTheLoadersReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = GetParam().makeFile(dir);

    const ImagingLibraryBinding binding = ImagingLibraryImports::bindFile(file);

    EXPECT_EQ(binding.library, nullptr);
    EXPECT_NE(binding.error.find(GetParam().errorMentions), std::string::npos) << binding.error;
}

// The three cases fail at successive stages: finding the file, loading it as a library, and
// looking up the entry point by name.
INSTANTIATE_TEST_SUITE_P(
    ImagingLibraryImports, UnbindableFile,
    testing::Values(FileCase{"Missing",
                             [](const QTemporaryDir& dir) {
                                 return dir.filePath(IM_LIBRARY_FILE_NAME).toStdString();
                             },
                             "No such file"},
                    FileCase{"NotALibrary",
                             [](const QTemporaryDir& dir) {
                                 const std::string path =
                                     dir.filePath(IM_LIBRARY_FILE_NAME).toStdString();
                                 // The unnamed stream is destroyed at the end of this statement,
                                 // which flushes and closes the file before its path is handed on.
                                 std::ofstream(path) << "MZ this is not a shared library\n";
                                 return path;
                             },
                             IM_LIBRARY_FILE_NAME},
                    FileCase{"WithoutEntryPoint",
                             [](const QTemporaryDir&) {
                                 // A real shared library at a path set by the build, so it loads
                                 // and fails only when the entry point is looked up; the temporary
                                 // directory is not needed.
                                 return std::string(SLIDORA_TEST_LIBRARY_WITHOUT_ENTRY);
                             },
                             IM_ENTRY_POINT_NAME}),
    [](const auto& info) { return std::string(info.param.name); });

// The 4242 comes from the one function testlibrary.c puts in slot ImOrdNewView; the other slots
// hold a function that returns nothing. Getting it back shows that the right slot was called.
TEST(ImagingLibraryImports, BindsALibraryFileByOrdinal) {
    const ImagingLibraryBinding binding =
        ImagingLibraryImports::bindFile(SLIDORA_TEST_IMAGING_LIBRARY);
    ASSERT_NE(binding.library, nullptr) << binding.error;
    EXPECT_TRUE(binding.error.empty());
    EXPECT_EQ(binding.library->newView(), 4242);
}

// Binds the wrappers to the fake's table inside the test program, so that a test can set the
// answers and then read the calls recorded.
class ImagingLibraryWrappers : public testing::Test {
protected:
    void SetUp() override {
        // The fake's state is shared by the tests, so calls and answers left by an earlier one are
        // cleared first.
        test::resetFakeLibrary();
        binding = ImagingLibraryImports::bindTable(test::fakeLibraryTable());
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so library() does
        // not dereference a null pointer.
        ASSERT_NE(binding.library, nullptr) << binding.error;
    }
    const ImagingLibraryImports& library() const { return *binding.library; }
    ImagingLibraryBinding binding;
};

// Each wrapper that takes a name is given 300 bytes and must pass on the first 255; the empty name
// shows that a short one is not padded.
TEST_F(ImagingLibraryWrappers, NamesLongerThan255BytesReachTheLibraryCut) {
    const std::string longName(300, 'n');
    const std::string cut(255, 'n');
    library().loadFile(5, longName, 2);
    library().loadFileAt(5, longName, 1234);
    library().openFile(5, longName, 3);
    library().freeBuffer(5, longName);
    library().closeBuffer(5, "");
    // Comparing the whole list also catches an extra, missing or reordered call. The zeros are
    // arguments the wrappers fill in themselves.
    EXPECT_EQ(fakeLibrary().calls,
              (std::vector<std::string>{call("ImLoadFile", 5, Text{cut}, 0, 0, 2),
                                        call("ImLoadFileAt", 5, Text{cut}, 1234, 0, 0),
                                        call("ImOpenFile", 5, Text{cut}, 0, 0, 3),
                                        call("ImFreeBuffer", 5, Text{cut}),
                                        call("ImCloseBuffer", 5, Text{""})}));
}

TEST_F(ImagingLibraryWrappers, TextsReadBackKeepAtMost255Bytes) {
    // The fake fills all 256 bytes without a terminator.
    fakeLibrary().text = std::string(400, 't');
    EXPECT_EQ(library().fileName(5).toStdString(), std::string(255, 't'));
    // The library is offered 256 bytes but 255 are kept: of the 400 set above, 256 reach the
    // buffer and the last is given up for the terminator.
    EXPECT_EQ(fakeLibrary().calls.back(), call("ImGetFileName", 5, 256));
    fakeLibrary().text = "photo.pic";
    EXPECT_EQ(library().fileName(5).toStdString(), "photo.pic");
}

TEST_F(ImagingLibraryWrappers, TypeAndCompressionTextsAreEmptyWhenTheLibraryAnswersFalse) {
    fakeLibrary().text = "JPEG";
    EXPECT_EQ(library().imageTypeText(5).toStdString(), "JPEG");
    EXPECT_EQ(library().compressionText(5).toStdString(), "JPEG");
    // The text is still JPEG, as the last check shows, so the two empty results follow from the
    // answer and not from the text.
    fakeLibrary().textResult = 0;
    EXPECT_TRUE(library().imageTypeText(5).empty());
    EXPECT_TRUE(library().compressionText(5).empty());
    EXPECT_EQ(library().fileName(5).toStdString(), "JPEG"); // the file name has no such answer
}

// Negative values and the largest 32-bit number come back as they are: the wrappers do not turn
// them into errors or clamp them.
TEST_F(ImagingLibraryWrappers, ResultsPassThroughUnchanged) {
    fakeLibrary().result = -7;
    fakeLibrary().status = 0x7fffffff;
    fakeLibrary().newBuffer = -1;
    EXPECT_EQ(library().loadFile(5, "a", 0), -7);
    EXPECT_EQ(library().status(5), 0x7fffffff);
    EXPECT_EQ(library().newBuffer(), -1);
    EXPECT_EQ(library().ordinal47(0), -7);
}

// The limit from both sides: 255 bytes fit and of 256 the last is dropped. A null C string counts
// as empty.
TEST(ShortString, KeepsAtMost255Bytes) {
    EXPECT_EQ(ShortString(std::string(255, 'a')).size(), 255u);
    EXPECT_EQ(ShortString(std::string(256, 'a')).view(), std::string(255, 'a'));
    EXPECT_TRUE(ShortString(static_cast<const char*>(nullptr)).empty());
    // The length of 3 is given explicitly because a plain C string would end at the zero byte.
    // ShortString has to go by the length too, and keep the byte after the zero.
    EXPECT_EQ(ShortString(std::string_view("a\0b", 3)).size(), 3u);
}

} // namespace
} // namespace slidora
