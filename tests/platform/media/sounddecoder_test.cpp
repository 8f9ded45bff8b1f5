// The decoder: lengths of the formats libsndfile writes, reading to the end, the files it
// refuses (with a message, without blocking), and refusing an unchanged file again unread.
#include "platform/media/sounddecoder.h"

#include "soundfiles.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <vector>

namespace {

using slidora::SoundDecoder;
using slidora::test::readBytes;
using slidora::test::SoundFolder;

// One sound to write and decode again. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores.
struct FormatCase {
    const char* name;
    const char* file;
    int format;
    int sampleRate;
    int channels;
    int ms;
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class DecoderFormat : public ::testing::TestWithParam<FormatCase> {};

// Reads blocks of 1000 frames until read() returns zero and gives the total in frames, not
// samples. The buffer is sized by channel count: six channels need 6000 floats.
std::int64_t readAll(SoundDecoder& decoder) {
    std::vector<float> buffer(1000 * static_cast<std::size_t>(decoder.channels()));
    std::int64_t total = 0;
    while (const std::size_t got = decoder.read(buffer.data(), 1000)) total += got;
    return total;
}

TEST_P(DecoderFormat, HasTheTrueLengthAndReadsToTheEnd) {
    const FormatCase& c = GetParam();
    SoundFolder folder;
    const auto file = folder.writeTone(c.file, c.format, c.sampleRate, c.channels, c.ms);
    // Some formats depend on how libsndfile was built, so a missing encoder skips its case instead
    // of failing it.
    if (file.empty()) GTEST_SKIP() << "this libsndfile cannot write " << c.name;

    SoundDecoder decoder;
    const slidora::MediaResult opened = decoder.openFile(file);
    ASSERT_TRUE(opened.ok) << opened.message;
    EXPECT_EQ(decoder.sampleRate(), c.sampleRate);
    EXPECT_EQ(decoder.channels(), c.channels);
    EXPECT_NEAR(decoder.lengthMs(), c.ms, 50);
    // The length in milliseconds has a tolerance, but the announced frame count must match the
    // frames delivered exactly.
    EXPECT_EQ(readAll(decoder), decoder.frameCount());
    EXPECT_TRUE(decoder.atEnd());

    // Called at the end of the sound, where a second full read shows that both the position and
    // the end state were reset.
    ASSERT_TRUE(decoder.rewind());
    EXPECT_EQ(decoder.framesRead(), 0);
    EXPECT_EQ(readAll(decoder), decoder.frameCount());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecoderFormat,
    ::testing::Values(
        FormatCase{"Wav16BitStereo", "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 700},
        FormatCase{"WavFloatMono", "b.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, 300},
        FormatCase{"Wav8Bit8kHz", "c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, 1000},
        FormatCase{"WavSixChannels", "d.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 6, 200},
        FormatCase{"Flac", "e.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 900},
        FormatCase{"OggVorbis", "f.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 800},
        FormatCase{"OggOpus", "g.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 600},
        FormatCase{"Mp3", "h.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 1200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundDecoder, ReadsASoundHeldInMemory) {
    SoundFolder folder;
    const auto file = folder.writeTone("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 500);
    // Declared before the decoder, so the bytes outlive it whether or not openMemory copies them.
    const std::string bytes = readBytes(file);

    SoundDecoder decoder;
    ASSERT_TRUE(decoder.openMemory(std::as_bytes(std::span(bytes))).ok);
    // 16000 frames per second for 500 ms make 8000 frames.
    EXPECT_EQ(decoder.frameCount(), 8000);
    EXPECT_EQ(decoder.lengthMs(), 500);
    EXPECT_EQ(readAll(decoder), 8000);
}

TEST(SoundDecoder, AWavCutInsideItsDataKeepsWhatIsThere) {
    SoundFolder folder;
    const auto whole = folder.writeTone("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 1000);
    // The whole file has 44 header bytes and 8000 frames of 2 bytes. Keeping 8000 data bytes
    // leaves 4000 frames, or 500 ms, while the header still announces a full second.
    const auto cut = folder.writeBytes("cut.wav", readBytes(whole).substr(0, 44 + 8000));

    SoundDecoder decoder;
    ASSERT_TRUE(decoder.openFile(cut).ok);
    EXPECT_NEAR(decoder.lengthMs(), 500, 1);
    // The count has to follow the data present, not the size given in the header.
    EXPECT_EQ(readAll(decoder), decoder.frameCount());
}

// Each case makes the file to refuse in a fresh folder and returns its path.
struct RefusalCase {
    const char* name;
    // Gets the test's own folder, so the file lives as long as the test needs it.
    std::function<std::filesystem::path(const SoundFolder&)> make;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class DecoderRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DecoderRefusal, RefusesWithAMessageAndLeavesNothingOpen) {
    SoundFolder folder;
    const auto file = GetParam().make(folder);

    SoundDecoder decoder;
    const slidora::MediaResult opened = decoder.openFile(file);
    EXPECT_FALSE(opened.ok);
    EXPECT_FALSE(opened.message.empty());
    EXPECT_FALSE(decoder.isOpen());
    EXPECT_EQ(decoder.frameCount(), 0);
    EXPECT_EQ(decoder.lengthMs(), 0);
}

// A good WAV of 800 mono frames: 44 header bytes and 1600 data bytes. It leaves whole.wav behind
// in the folder.
std::string wavBytes(const SoundFolder& folder) {
    return readBytes(folder.writeTone("whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 100));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecoderRefusal,
    ::testing::Values(
        RefusalCase{"MissingFile", [](const SoundFolder& f) { return f.path("none.wav"); }},
        RefusalCase{"EmptyFile", [](const SoundFolder& f) { return f.writeBytes("e.wav", ""); }},
        RefusalCase{"TextNamedWav",
                    [](const SoundFolder& f) {
                        // The contents decide, not the extension.
                        return f.writeBytes("t.wav", "Summer 2001, the lake.\nAll of us.\n");
                    }},
        RefusalCase{"WavCutInsideItsHeader",
                    [](const SoundFolder& f) {
                        // The format chunk's fields run from byte 20 to 36, so a cut at 30 falls
                        // inside them.
                        return f.writeBytes("h.wav", wavBytes(f).substr(0, 30));
                    }},
        RefusalCase{"WavHeaderWithoutData",
                    [](const SoundFolder& f) {
                        // The header is complete and still announces 1600 bytes, but no frame
                        // follows it.
                        return f.writeBytes("d.wav", wavBytes(f).substr(0, 44));
                    }},
        RefusalCase{"Folder", [](const SoundFolder& f) { return f.path(""); }},
        RefusalCase{"NamedPipe",
                    [](const SoundFolder& f) {
                        ::mkfifo(f.path("p.wav").c_str(), 0600);
                        // Nothing writes to this pipe, so a plain blocking open for reading would
                        // hang the test.
                        return f.path("p.wav");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused file stays refused, unread, while it keeps its size, modification time and inode:
// the "damaged" file below is mended in place behind the decoder's back with its time put back,
// and still refused with the first message.
struct ModifiedTime {
    // Kept with its nanoseconds: a time put back in whole seconds could differ from the one the
    // decoder saw.
    timespec time;
};

ModifiedTime modifiedTime(const std::filesystem::path& file) {
    struct stat status {};
    // EXPECT and not ASSERT, because the fatal form needs a function that returns void.
    EXPECT_EQ(::stat(file.c_str(), &status), 0);
    return {status.st_mtim};
}

void setModifiedTime(const std::filesystem::path& file, ModifiedTime time) {
    // The first entry is the access time, left as it is; the second is the modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, time.time};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

/// A WAV with its first byte changed: the same size as `wav`, but no sound.
std::string damaged(std::string wav) {
    // The first letter of the RIFF mark is enough to spoil the file, and changing it in place
    // keeps the size equal. The string must not be empty.
    wav[0] = 'X';
    return wav;
}

TEST(SoundDecoder, AnUnchangedRefusedFileIsRefusedAgainWithoutBeingRead) {
    SoundFolder folder;
    const std::string wav = wavBytes(folder);
    const auto file = folder.writeBytes("s.wav", damaged(wav));
    SoundDecoder decoder;
    const slidora::MediaResult first = decoder.openFile(file);
    ASSERT_FALSE(first.ok);

    // Taken before the rewrite, which would replace it with the current time.
    const ModifiedTime time = modifiedTime(file);
    // Writing to the same path truncates and refills the existing file, so the inode stays, and so
    // does the size.
    folder.writeBytes("s.wav", wav);
    setModifiedTime(file, time);
    const slidora::MediaResult again = decoder.openFile(file);
    EXPECT_FALSE(again.ok);
    // The contents are good by now, so an equal message can only stem from the remembered refusal.
    EXPECT_EQ(again.message, first.message);
    EXPECT_FALSE(decoder.isOpen());

    // Another name for the same bytes is read.
    EXPECT_TRUE(decoder.openFile(folder.writeBytes("t.wav", wav)).ok);
}

// Each change mends the damaged file `name` in `folder` (into `wav`) in one way the decoder
// must notice.
struct ChangeCase {
    const char* name;
    // Must leave a readable sound at the same path and change just one of time, size or inode, so
    // each case shows that this property alone is noticed.
    std::function<void(const SoundFolder&, const std::string& name, const std::string& wav)> mend;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class RefusedFileChange : public ::testing::TestWithParam<ChangeCase> {};

// The same decoder is used throughout, since the refusal it remembers is what the change has to
// overcome.
TEST_P(RefusedFileChange, IsReadAgain) {
    SoundFolder folder;
    const std::string wav = wavBytes(folder);
    const auto file = folder.writeBytes("s.wav", damaged(wav));
    SoundDecoder decoder;
    ASSERT_FALSE(decoder.openFile(file).ok);

    GetParam().mend(folder, "s.wav", wav);
    const slidora::MediaResult opened = decoder.openFile(file);
    EXPECT_TRUE(opened.ok) << opened.message;

    // Once read well, damage is noticed again.
    const ModifiedTime time = modifiedTime(file);
    folder.writeBytes("s.wav", damaged(wav));
    // With the time put back, the decoder cannot rely on a newer modification time to notice the
    // damage.
    setModifiedTime(file, time);
    EXPECT_FALSE(decoder.openFile(file).ok);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RefusedFileChange,
    ::testing::Values(
        ChangeCase{"ModifiedTime",
                   [](const SoundFolder& f, const std::string& name, const std::string& wav) {
                       const ModifiedTime time = modifiedTime(f.path(name));
                       f.writeBytes(name, wav);
                       // Setting an explicit time makes the difference certain even if both writes
                       // fall within one clock tick. It lies a minute back, so an older time must
                       // count as a change too.
                       setModifiedTime(f.path(name), {{time.time.tv_sec - 60, 0}});
                   }},
        ChangeCase{"Size",
                   [](const SoundFolder& f, const std::string& name, const std::string& wav) {
                       const ModifiedTime time = modifiedTime(f.path(name));
                       // The two extra bytes lie after the data the header announces, so the sound
                       // stays readable while the size differs.
                       f.writeBytes(name, wav + std::string(2, '\0'));
                       setModifiedTime(f.path(name), time);
                   }},
        ChangeCase{"ReplacedByAnotherFile",
                   [](const SoundFolder& f, const std::string& name, const std::string& wav) {
                       const ModifiedTime time = modifiedTime(f.path(name));
                       // Both files exist side by side before the rename, so their inodes are
                       // bound to differ.
                       const auto other = f.writeBytes("other.wav", wav);
                       setModifiedTime(other, time);
                       // Renaming puts the other inode at the old path and keeps its modification
                       // time, so size and time match the refused file.
                       ASSERT_EQ(std::rename(other.c_str(), f.path(name).c_str()), 0);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
