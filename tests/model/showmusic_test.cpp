// The show's music in the extension block: stored and read back, paths relative to the
// document where they can be, found again when the show is moved, damaged payloads refused.
#include "model/showdocument.h"
#include "model/showextension.h"

#include "recordfixtures.h"
#include "tests/imaging/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace slidora {
namespace {

using imaging::test::TempDir;
using testing::patternedRecords;

// Checks the music settings on three levels: a round trip through document bytes, real files whose
// track paths depend on where the document lies, and hand-built music payloads. The music entry
// starts with the size of its settings, then the settings, a track count and the tracks, each a
// length and its bytes. parseShowDocument sees only bytes and gives the paths as stored, while
// readShowDocument knows the file's place and turns them into usable ones; the path test sets one
// against the other.
void touch(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

ShowMusic someMusic() {
    ShowMusic music;
    // No such files need exist: the tests that use these settings work on bytes in memory, so the
    // paths must come back unchanged.
    music.tracks = {"/nowhere/first.ogg", "/nowhere/second.flac"};
    music.volumePercent = 70;
    music.fadeInMs = 1500;
    music.fadeOutMs = 4000;
    music.duckDb = 9;
    return music;
}

TEST(ShowMusic, SettingsAndTracksSurviveTheBlockAndNothingElseChanges) {
    ShowExtension ext;
    ext.slides.resize(2);
    ext.music = someMusic();
    const auto records = patternedRecords(2);
    const auto bytes = serializeShowDocument(records, ext);
    const ShowDocumentRead read = parseShowDocument(bytes);
    EXPECT_EQ(read.extensionStatus, ExtensionStatus::Ok);
    EXPECT_TRUE(read.message.empty()) << read.message;
    EXPECT_EQ(read.extension.music, ext.music);
    EXPECT_TRUE(read.extension.show.isDefault());
    // Writing what was read gives the same bytes, so saving an untouched show does not alter it.
    EXPECT_EQ(serializeShowDocument(read.records, read.extension), bytes);

    // Settings without a track store nothing: the show stays as it always was.
    ShowExtension settingsOnly;
    settingsOnly.music.volumePercent = 10;
    EXPECT_EQ(serializeShowDocument(records, settingsOnly), serializeShowDocument(records));
}

TEST(ShowMusic, TracksBesideTheDocumentAreStoredRelativeAndFollowAMovedShow) {
    TempDir dir;
    // One track lies below the document's folder and one outside it, since only the first can be
    // stored as a relative path.
    const auto inside = dir / "show/music/theme.wav";
    const auto outside = dir / "elsewhere/outro.wav";
    touch(inside);
    touch(outside);
    ShowExtension ext;
    ext.music.tracks = {inside.string(), outside.string()};
    ASSERT_TRUE(writeShowDocument(dir / "show/trip.sdx", patternedRecords(1), ext).ok);

    // Parsing the raw bytes shows what is really in the file, before any path is resolved.
    const ShowDocumentRead stored = parseShowDocument(testing::readBytes(dir / "show/trip.sdx"));
    EXPECT_EQ(stored.extension.music.tracks,
              (std::vector<std::string>{"music/theme.wav", outside.string()}));
    // Reading through the file name joins "music/theme.wav" to the document's folder again, so the
    // caller gets back the full paths it saved.
    EXPECT_EQ(readShowDocument(dir / "show/trip.sdx").extension.music.tracks, ext.music.tracks);

    // Moved with its music folder, and the outro put beside it: both are found.
    std::filesystem::rename(dir / "show", dir / "moved");
    // The stored absolute path to the outro now leads nowhere. The reader finds the track by its
    // file name, outro.wav, in the document's own folder.
    std::filesystem::rename(outside, dir / "moved/outro.wav");
    const ShowDocumentRead moved = readShowDocument(dir / "moved/trip.sdx");
    EXPECT_EQ(moved.extension.music.tracks,
              (std::vector<std::string>{(dir / "moved/music/theme.wav").string(),
                                        (dir / "moved/outro.wav").string()}));
}

struct DamagedMusicCase {
    const char* name;
    std::vector<std::uint8_t> payload;
};

void PrintTo(const DamagedMusicCase& c, std::ostream* os) { *os << c.name; }

class DamagedMusic : public ::testing::TestWithParam<DamagedMusicCase> {};

// The music is left out and reported; the rest of the block is read.
TEST_P(DamagedMusic, IsLeftOutAndTheShowSettingsStay) {
    // A sound SHOW entry comes first, with a payload of 4 bytes. It proves that bad music does not
    // take the entries before it down with it.
    std::vector<std::uint8_t> entries = {'S', 'H', 'O', 'W', 4, 0, 0, 0, 1, 0, 0xE8, 3};
    entries.insert(entries.end(), {'M', 'U', 'S', 'I'});
    const auto size = std::uint32_t(GetParam().payload.size());
    // The length matches the payload given, even a cut one, so the block itself is well formed and
    // only the music's inner structure is wrong.
    for (int s = 0; s < 32; s += 8) entries.push_back(std::uint8_t(size >> s));
    entries.insert(entries.end(), GetParam().payload.begin(), GetParam().payload.end());
    std::vector<std::uint8_t> block = {'S', 'L', 'D', 'X', 1, 0, 0, 0};
    for (int s = 0; s < 32; s += 8) block.push_back(std::uint8_t(entries.size() >> s));
    block.insert(block.end(), entries.begin(), entries.end());

    const ExtensionRead read = parseExtensionBlock(block, 1);
    // The status stays Ok although music was lost; the message is the only sign of it. This
    // differs from damage to the block's own lengths, which discards everything.
    EXPECT_EQ(read.status, ExtensionStatus::Ok);
    EXPECT_TRUE(read.extension.music.isEmpty());
    EXPECT_FALSE(read.message.empty());
    EXPECT_EQ(read.extension.show.transition.kind, TransitionKind::Crossfade);
}

// A sound payload has a two-byte settings size of at least 6, volume, duck, two two-byte fades, a
// two-byte track count, and for each track a two-byte length and the path. The cases break this
// from front to back: a size of 2, 6 announced with 3 bytes present, one byte of the count, a path
// of 5 with 2 bytes, a path of length 0, and 9 tracks announced with one stored.
INSTANTIATE_TEST_SUITE_P(
    ShowMusic, DamagedMusic,
    ::testing::Values(DamagedMusicCase{"Empty", {}},
                      DamagedMusicCase{"SettingsTooShort", {2, 0, 50, 12}},
                      DamagedMusicCase{"SettingsCut", {6, 0, 50, 12, 0}},
                      DamagedMusicCase{"CountCut", {6, 0, 50, 12, 0, 0, 0, 0, 1}},
                      DamagedMusicCase{"PathCut", {6, 0, 50, 12, 0, 0, 0, 0, 1, 0, 5, 0, 'a', 'b'}},
                      DamagedMusicCase{"EmptyPath", {6, 0, 50, 12, 0, 0, 0, 0, 1, 0, 0, 0}},
                      DamagedMusicCase{"TooManyTracks", {6, 0, 50, 12, 0, 0, 0, 0, 9, 0, 1, 0, 'a'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowMusic, OutOfRangeSettingsAreKeptWithinBoundsAndLongerSettingsRead) {
    // Settings of 8 bytes (a later version's), volume 250, duck 99, fades 65535 ms.
    const std::vector<std::uint8_t> payload = {8, 0, 250, 99, 0xFF, 0xFF, 0xFF, 0xFF, 7, 7,
                                               1, 0, 3, 0, 'a', '.', 'b'};
    std::vector<std::uint8_t> block = {'S', 'L', 'D', 'X', 3, 0, 0, 0};
    // 8 bytes of tag and length plus a payload of 17 make 25.
    const auto entries = std::uint32_t(8 + payload.size());
    for (int s = 0; s < 32; s += 8) block.push_back(std::uint8_t(entries >> s));
    block.insert(block.end(), {'M', 'U', 'S', 'I'});
    for (int s = 0; s < 32; s += 8) block.push_back(std::uint8_t(payload.size() >> s));
    block.insert(block.end(), payload.begin(), payload.end());
    // Music belongs to the show and not to a slide, so it is read even with a slide count of 0.
    const ShowMusic music = parseExtensionBlock(block, 0).extension.music;
    EXPECT_EQ(music.tracks, std::vector<std::string>{"a.b"});
    EXPECT_EQ(music.volumePercent, ShowMusic::MaxVolumePercent);
    EXPECT_EQ(music.duckDb, ShowMusic::MaxDuckDb);
    EXPECT_EQ(music.fadeInMs, ShowMusic::MaxFadeMs);
    EXPECT_EQ(music.fadeOutMs, ShowMusic::MaxFadeMs);
}

} // namespace
} // namespace slidora
