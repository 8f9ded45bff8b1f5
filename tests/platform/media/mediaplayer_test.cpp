// The player in real time: playing advances the position as time passes and ends after about
// the sound's length, stop ends playback at once, reopening closes the previous sound, and
// refused files leave the player closed. Timings are checked loosely; every wait has a
// deadline that fails the test instead of hanging it.
#include "platform/media/mediaplayer.h"

#include "soundfiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using slidora::MediaPlayer;
using slidora::test::SoundFolder;
using Clock = std::chrono::steady_clock;

constexpr int WavFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
// Far longer than any sound here that is played to its end (800 ms at most), so a wait runs into
// it when playback is stuck, not merely slow.
constexpr auto Deadline = std::chrono::seconds(10);

// The steady clock does not jump when the system time is changed, so elapsed times stay
// meaningful.
std::int64_t msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Polls `condition` until it holds or the deadline passes; returns whether it held.
bool waitUntil(const std::function<bool()>& condition) {
    const auto start = Clock::now();
    // The condition is tested before the clock, so one that already holds returns without
    // sleeping.
    while (!condition()) {
        if (Clock::now() - start > Deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class MediaPlayerTest : public ::testing::Test {
protected:
    std::filesystem::path tone(const std::string& name, int ms, int rate = 22050) {
        return folder.writeTone(name, WavFormat, rate, 2, ms);
    }

    // Members are destroyed in reverse order: the player goes first, while the folder with its
    // open sound still exists.
    SoundFolder folder;
    MediaPlayer player;
};

TEST_F(MediaPlayerTest, OpensStoppedAtTheStartWithTheSoundsLength) {
    ASSERT_TRUE(player.open(tone("a.wav", 1200)).ok);
    EXPECT_TRUE(player.isOpen());
    EXPECT_NEAR(player.lengthMs(), 1200, 50);
    EXPECT_EQ(player.positionMs(), 0);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.finished());
}

TEST_F(MediaPlayerTest, PlaysInRealTimeAndEndsAfterTheLength) {
    // Atomic, so the count holds whichever thread the callback arrives on.
    std::atomic<int> notices = 0;
    player.setFinishedCallback([&] { ++notices; });
    ASSERT_TRUE(player.open(tone("a.wav", 800)).ok);

    // Taken before play(), so the time to start the device counts as elapsed and only loosens the
    // upper bound on the position below.
    const auto start = Clock::now();
    const slidora::MediaResult played = player.play();
    ASSERT_TRUE(played.ok) << played.message;
    // Returned before the sound went by (the first play also starts SDL, slow on a busy box).
    EXPECT_TRUE(player.isPlaying());
    EXPECT_LT(player.positionMs(), 400);

    ASSERT_TRUE(waitUntil([&] { return player.positionMs() > 200; }));
    // Not consumed faster than real time (a buffer or two of lead allowed).
    EXPECT_LE(player.positionMs(), msSince(start) + 200);
    EXPECT_TRUE(player.isPlaying());

    ASSERT_TRUE(waitUntil([&] { return player.finished(); }));
    // An output that swallowed the sound without pacing would finish well under these 700 ms.
    EXPECT_GE(msSince(start), 800 - 100);
    EXPECT_EQ(player.positionMs(), player.lengthMs());
    EXPECT_FALSE(player.isPlaying());
    // Read right after finished() turns true, so the callback must have been counted by then, and
    // only once.
    EXPECT_EQ(notices, 1);
}

TEST_F(MediaPlayerTest, StopEndsPlaybackAtOnceAndPlayGoesOn) {
    ASSERT_TRUE(player.open(tone("a.wav", 5000)).ok);
    ASSERT_TRUE(player.play().ok);
    // Waiting past 100 ms makes sure the stop falls in the middle of playback and not before the
    // first samples.
    ASSERT_TRUE(waitUntil([&] { return player.positionMs() > 100; }));

    const auto start = Clock::now();
    player.stop();
    // Nearly five seconds of sound are left, so a stop() that played them out would break this
    // bound.
    EXPECT_LT(msSince(start), 2000) << "stop() waits";
    EXPECT_FALSE(player.isPlaying());
    const std::int64_t stoppedAt = player.positionMs();
    // Long enough for a position that still ran to move visibly.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(player.positionMs(), stoppedAt);
    EXPECT_FALSE(player.finished());

    ASSERT_TRUE(player.play().ok);
    ASSERT_TRUE(waitUntil([&] { return player.positionMs() > stoppedAt + 100; }));
    EXPECT_LT(player.positionMs(), 4000) << "went on from the start, not from the stop";
}

TEST_F(MediaPlayerTest, PlayAfterTheEndStartsAgain) {
    ASSERT_TRUE(player.open(tone("a.wav", 400)).ok);
    ASSERT_TRUE(player.play().ok);
    ASSERT_TRUE(waitUntil([&] { return player.finished(); }));

    ASSERT_TRUE(player.play().ok);
    EXPECT_FALSE(player.finished());
    // The position stood at 400 when the sound ended, so a value below 300 shows that play() went
    // back toward the start.
    EXPECT_LT(player.positionMs(), 300);
    ASSERT_TRUE(waitUntil([&] { return player.finished(); }));
}

TEST_F(MediaPlayerTest, OpeningAnotherSoundClosesThePrevious) {
    std::atomic<int> notices = 0;
    player.setFinishedCallback([&] { ++notices; });
    ASSERT_TRUE(player.open(tone("long.wav", 5000)).ok);
    ASSERT_TRUE(player.play().ok);
    ASSERT_TRUE(waitUntil([&] { return player.positionMs() > 50; }));

    // The new sound also has another sample rate, 44100 instead of 22050, so nothing may be
    // carried over from the first one.
    ASSERT_TRUE(player.open(tone("short.wav", 300, 44100)).ok);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.positionMs(), 0);
    EXPECT_NEAR(player.lengthMs(), 300, 50);
    // Being replaced is not finishing: the long sound was cut off and must not send a notice. The
    // callback itself survives the reopening, as the single notice at the end shows.
    EXPECT_EQ(notices, 0);

    ASSERT_TRUE(player.play().ok);
    ASSERT_TRUE(waitUntil([&] { return player.finished(); }));
    EXPECT_EQ(notices, 1);
}

TEST_F(MediaPlayerTest, ARefusedFileLeavesThePlayerClosed) {
    ASSERT_TRUE(player.open(tone("a.wav", 3000)).ok);
    ASSERT_TRUE(player.play().ok);

    // Opened while the first sound still plays, so the refusal has to end that sound as well, not
    // just report an error.
    const slidora::MediaResult opened = player.open(folder.writeBytes("t.wav", "not sound"));
    EXPECT_FALSE(opened.ok);
    EXPECT_FALSE(opened.message.empty());
    EXPECT_FALSE(player.isOpen());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.lengthMs(), 0);
    EXPECT_EQ(player.positionMs(), 0);
    EXPECT_FALSE(player.play().ok);
}

// Nothing has been opened on this player, so none of these calls may rely on an earlier open(),
// and play() has to fail with a message.
TEST_F(MediaPlayerTest, StopCloseAndPlayAreSafeWithNothingOpen) {
    player.stop();
    player.close();
    const slidora::MediaResult played = player.play();
    EXPECT_FALSE(played.ok);
    EXPECT_FALSE(played.message.empty());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.positionMs(), 0);
}

TEST_F(MediaPlayerTest, SeveralPlayersPlayAtOnce) {
    MediaPlayer other;
    ASSERT_TRUE(player.open(tone("a.wav", 400)).ok);
    // Length and rate both differ from the first sound, so the players end at different times and
    // the wait needs both.
    ASSERT_TRUE(other.open(tone("b.wav", 600, 48000)).ok);
    ASSERT_TRUE(player.play().ok);
    ASSERT_TRUE(other.play().ok);
    ASSERT_TRUE(waitUntil([&] { return player.finished() && other.finished(); }));
    EXPECT_EQ(other.positionMs(), other.lengthMs());
}

TEST_F(MediaPlayerTest, DestroyingAPlayingPlayerStopsIt) {
    // Declared outside the block, so the callback's reference stays valid after the player is
    // gone.
    std::atomic<int> notices = 0;
    {
        MediaPlayer playing;
        playing.setFinishedCallback([&] { ++notices; });
        ASSERT_TRUE(playing.open(tone("a.wav", 1500)).ok);
        ASSERT_TRUE(playing.play().ok);
    }
    // The sound would need 1500 ms to run out, so a notice within this pause could only come from
    // the teardown.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(notices, 0);
}

} // namespace
