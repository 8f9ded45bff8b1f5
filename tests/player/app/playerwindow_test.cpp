// The player's window over the real imaging library: a show folder as the stub leaves it
// (upper-case names, the library beside the slide list and the image data), played through
// its controls with a test clock.

#include "model/slidelistfile.h"
#include "player/app/playerwindow.h"
#include "player/imageview/imageviewcontrol.h"
#include "player/imageview/imaginglibraryimports.h"
#include "slideshow/playback/tickclock.h"
#include "tests/imaging/tempdir.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

extern char** environ;

namespace slidora {
namespace {

namespace fs = std::filesystem;

// Time that stands still until a test moves it, so slide changes do not depend on how fast the
// machine is.
class TestClock : public TickClock {
public:
    std::int32_t tickCount() override { return now; }
    std::int32_t now = 0;
};

// A picture of one colour, encoded in memory. Tests tell slides apart by the decoded width or
// colour, so each picture gets its own size and colour.
QByteArray encoded(QSize size, QColor colour, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// The image field holds text: the byte offset of the picture in IMAGES.DAT, or a word such as
// "BLANK". The default delay of 2 seconds is what makes passTime(2000) move on by one slide.
TSlideRecord slide(const std::string& image, int delay = 2) {
    TSlideRecord record = newSlideRecord("x.jpg", {});
    record.ImageFile.assign(image);
    record.DelaySeconds = std::uint8_t(delay);
    return record;
}

// One message the window wanted to show, kept for the test instead of opening a box that would
// wait for a click.
struct Message {
    QMessageBox::Icon icon;
    QString text;
};

// SetUp lays out the image data and the library but no slide list. A test writes the list first
// and then calls open(), since the window reports a bad list while it is being opened.
class PlayerWindowTest : public testing::Test {
protected:
    void SetUp() override {
        folder = dir.path("~1234567.TMP");
        fs::create_directories(folder);
        const QByteArray jpeg = encoded({64, 48}, Qt::red, "JPG");
        const QByteArray png = encoded({40, 30}, Qt::blue, "PNG");
        std::ofstream data(folder / "IMAGES.DAT", std::ios::binary);
        data.write(jpeg.data(), jpeg.size());
        data.write(png.data(), png.size());
        data.close();
        // The PNG follows the JPEG without a gap, so the length of the JPEG is the offset of the
        // PNG, in the text form the image field needs.
        pngOffset = std::to_string(jpeg.size());
        fs::copy_file(SLIDORA_IMAGING_LIBRARY, folder / "IMW32D30.DLL");
        binding = ImagingLibraryImports::bindFile(folder / "IMW32D30.DLL");
        // A fatal failure in SetUp keeps the test body from running, so open() never dereferences
        // a library that was not bound.
        ASSERT_TRUE(binding.library) << binding.error;
    }
    void writeList(const std::vector<TSlideRecord>& records) {
        ASSERT_TRUE(writeSlideList(folder / "IMAGES.SLD", records).ok);
    }
    void writeListBytes(const std::vector<std::uint8_t>& bytes) {
        std::ofstream(folder / "IMAGES.SLD", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void open() {
        // A second open() in the same test replaces the window, while the clock and the collected
        // messages carry over; tests clear the messages in between.
        window = std::make_unique<PlayerWindow>(*binding.library, folder,
                                                [this](QMessageBox::Icon icon, const QString& text) {
                                                    messages.push_back({icon, text});
                                                });
        window->setTickClock(clock);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The clock alone tells the window nothing. wake() makes it look at the new time at once
    // instead of when a real timer next fires.
    void passTime(int ms) {
        clock.now += ms;
        window->wake();
    }

    imaging::test::TempDir dir;
    fs::path folder;
    std::string pngOffset;
    ImagingLibraryBinding binding;
    TestClock clock;
    std::vector<Message> messages;
    // Declared last and so destroyed first, while the library, the clock and the message list it
    // refers to still exist.
    std::unique_ptr<PlayerWindow> window;
};

TEST_F(PlayerWindowTest, StartsByItselfAfterASecondAndLoopsForever) {
    writeList({slide("0"), slide(pngOffset)});
    open();
    EXPECT_TRUE(window->autoStartTimer().isActive());
    EXPECT_EQ(window->autoStartTimer().interval(), 1000);
    EXPECT_FALSE(window->playback().isPlaying());
    EXPECT_EQ(window->windowTitle(), "Tolvane Slidora");
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->preferencesButton, nullptr);
    EXPECT_EQ(window->slideLabel->text(), "Image 1");

    // The automatic start runs on a real timer, so this waits in real time. The test clock stays
    // at 0 meanwhile, and the first slide is still showing when playback is found running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->playback().isPlaying(); }, 10000));
    EXPECT_EQ(window->playback().currentSlide(), 0);
    EXPECT_TRUE(window->picture->isVisible());
    EXPECT_EQ(window->picture->imageWidth(), 64);
    passTime(2000);
    EXPECT_EQ(window->playback().currentSlide(), 1);
    EXPECT_EQ(window->picture->imageWidth(), 40);
    passTime(2000);
    EXPECT_EQ(window->playback().currentSlide(), 0) << "the first slide follows the last";
    EXPECT_TRUE(window->playback().isPlaying());
    EXPECT_EQ(window->picture->imageWidth(), 64);
}

TEST_F(PlayerWindowTest, BlankAndUnreadableImageFieldsShowNoPictureAndPlaybackGoesOn) {
    TSlideRecord blank = slide("BLANK");
    blank.ShowText = 1;
    blank.CaptionText.assign("Only words");
    // In order: a good offset, a blank slide, text that is not a whole number, an offset past the
    // end of the small data file, and a good offset again. The last one shows that the picture
    // comes back after three slides without one.
    writeList({slide("0"), blank, slide("12x"), slide("999999"), slide(pngOffset)});
    open();
    window->play();
    EXPECT_TRUE(window->picture->isVisible());
    for (int index : {1, 2, 3}) {
        passTime(2000);
        ASSERT_EQ(window->playback().currentSlide(), index);
        EXPECT_FALSE(window->picture->isVisible()) << "slide " << index;
        EXPECT_TRUE(window->playback().isPlaying());
    }
    // Unreadable image fields are passed over silently; no message interrupts the show.
    EXPECT_TRUE(messages.empty());
    passTime(2000);
    EXPECT_TRUE(window->picture->isVisible());
    EXPECT_EQ(window->picture->imageWidth(), 40);

    // The slide selector shows a blank slide the same way while stopped.
    window->stop();
    // The selector counts from 1 while currentSlide() counts from 0, so 2 is the blank slide,
    // index 1 in the list.
    window->slideSelector->setValue(2);
    EXPECT_FALSE(window->picture->isVisible());
    EXPECT_EQ(window->captionView->toPlainText(), "Only words");
    EXPECT_EQ(window->slideLabel->text(), "Image 2");
}

TEST_F(PlayerWindowTest, ABadSlideListSaysSoAndTheWindowStaysEmpty) {
    std::vector<std::uint8_t> notAList(40, 'x');
    std::vector<std::uint8_t> tooMany = serializeSlideList(std::vector<TSlideRecord>{slide("0")});
    // The count follows the 15 header bytes, low byte first: 0xE9 + 3 * 256 = 233 + 768 = 1001.
    // The header stays valid, so it is the count alone that gets the list refused.
    tooMany[15] = 0xE9; // 1001 records
    tooMany[16] = 0x03;
    for (const auto& bytes : {notAList, tooMany}) {
        messages.clear();
        writeListBytes(bytes);
        open();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
        EXPECT_EQ(messages[0].text, "Invalid Slidora File!");
        EXPECT_EQ(window->slideCountLabel->text(), "0");
        // With no slides loaded, play() must leave playback stopped.
        window->play();
        EXPECT_FALSE(window->playback().isPlaying());
    }
}

TEST_F(PlayerWindowTest, AShortListIsReportedDamagedAndPlaysItsWholeRecords) {
    std::vector<std::uint8_t> bytes = serializeSlideList(std::vector<TSlideRecord>{slide("0"), slide(pngOffset)});
    // Cuts into the second record and leaves the first whole, so one slide remains. Unlike a wrong
    // header or count, this gives a warning and not a critical message.
    bytes.resize(bytes.size() - 100);
    writeListBytes(bytes);
    // Other version digits, and the word later in the header, are still a slide list.
    std::memcpy(bytes.data(), "v9 TOLVANE 2.00", 15);
    open();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(window->slideCountLabel->text(), "1");

    messages.clear();
    // The first window read the file with its original header; this writes the changed one. The
    // replaced text is again 15 bytes long, so the record count behind it is untouched.
    writeListBytes(bytes);
    open();
    EXPECT_EQ(window->slideCountLabel->text(), "1");
}

TEST_F(PlayerWindowTest, CtrlShiftAltReleaseOverStopShowsTheVersionThenStops) {
    writeList({slide("0"), slide(pngOffset)});
    open();
    window->play();
    // Two of the three keys are not enough: the click is a plain stop without a message.
    QTest::mouseClick(window->stopButton, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(window->playback().isPlaying());

    // The first click stopped playback, so it has to run again for the last check to show that
    // this click stops it too.
    window->play();
    QTest::mouseClick(window->stopButton, Qt::LeftButton,
                      Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(messages[0].text, "Version 1.0");
    EXPECT_FALSE(window->playback().isPlaying()) << "the click still stops";
}

TEST_F(PlayerWindowTest, ThePictureFillsThePanelInAndOutOfFullscreen) {
    writeList({slide("0")});
    open();
    window->play();
    for (bool full : {true, false}) {
        window->setFullScreen(full);
        // A change to or from fullscreen may reach the layout only after further events, so the
        // geometry is polled while the event loop runs.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window->picture->geometry() == window->displayPanel->contentsRect(); }, 5000))
            << (full ? "in" : "out of") << " fullscreen";
    }
}

TEST(PlayerProgram, EndsAtOnceWithoutTheShowFiles) {
    imaging::test::TempDir dir;
    const fs::path folder = dir.path("show");
    fs::create_directories(folder);
    fs::copy_file(SLIDORA_PLAYER, folder / "SHOW.EXE");
    // A header without a record count, and neither image data nor library beside it.
    std::ofstream(folder / "IMAGES.SLD") << "TOLVANE rev1.01";
    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb"); // no window system: it must not need one
    player.setProcessEnvironment(environment);
    player.start(QString::fromStdString((folder / "SHOW.EXE").string()), {});
    ASSERT_TRUE(player.waitForFinished(60000));
    // Qt aborts a program whose platform plugin finds no display, which would count as a crash
    // here. A normal exit therefore shows that the player gave up before it set up its windows.
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
}

/// The player program started by hand as the stub starts it early: with the read end of a pipe
/// named in SLIDORA_UNPACK_FD, and a first-slide mark file for the benchmark.
class EarlyPlayer {
public:
    EarlyPlayer(const fs::path& program, const fs::path& mark) {
        // The player inherits the read end, ends[0]. The write end, ends[1], is marked
        // close-on-exec: if the player held a copy of it, closing ours would never give it the end
        // of file it waits for.
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
        mWord = ends[1];
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e)
            environment.emplace_back(*e);
        environment.push_back("SLIDORA_UNPACK_FD=" + std::to_string(ends[0]));
        environment.push_back("SLIDORA_BENCH_FIRST_SLIDE=" + mark.string());
        // Pointers are taken once the list of strings is complete, because adding a string can
        // move the others.
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string path = program.string();
        char* argv[] = {path.data(), nullptr};
        // After the spawn our copy of the read end is closed, which leaves the reading to the
        // player.
        EXPECT_EQ(posix_spawn(&mPid, path.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        ::close(ends[0]);
    }
    ~EarlyPlayer() {
        if (mWord >= 0) ::close(mWord);
        // Skipped once endsWithin() has reaped the player and set mPid to -1: the number may
        // belong to another process by then, and kill() takes -1 as every process it may signal.
        if (mPid > 0) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    // Sends the first character of the word, or nothing for an empty one, and closes the pipe
    // either way. It can be called once per player; the destructor then sees -1 and does not close
    // again.
    void say(const char* word) {
        if (*word != 0) {
            EXPECT_EQ(::write(mWord, word, 1), 1);
        }
        ::close(mWord);
        mWord = -1;
    }
    bool running() {
        int status = 0;
        // With WNOHANG, 0 means that the child exists and has not ended.
        return ::waitpid(mPid, &status, WNOHANG) == 0;
    }
    /// Its exit code once it has ended within `seconds`, -1 otherwise.
    int endsWithin(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(mPid, &status, WNOHANG) == mPid) {
                // The process is reaped, so the destructor must neither signal it nor wait for it
                // again.
                mPid = -1;
                // Death by a signal also gives -1, so a caller that expects 0 rejects a crash as
                // well as a timeout.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    // To be called before endsWithin() has seen the end, while mPid still names the player.
    void terminate() { ::kill(mPid, SIGTERM); }

private:
    pid_t mPid = -1;
    int mWord = -1;
};

// Started early by the stub, the player waits for the word before it looks at the show, which
// is not out yet; with the word it plays (the first slide is marked for the benchmark), and
// without it (the pipe closes) it ends quietly.
TEST(PlayerProgram, StartedEarlyItWaitsForTheStubsWordBeforeItLooksAtTheShow) {
    imaging::test::TempDir dir;
    const fs::path folder = dir.path("show");
    fs::create_directories(folder);
    fs::copy_file(SLIDORA_PLAYER, folder / "SHOW.EXE");
    const fs::path mark = dir.path("first-slide.mark");
    std::ofstream(mark).close();

    EarlyPlayer player(folder / "SHOW.EXE", mark);
    // Long enough for a player that does not wait to find the folder without its show files and
    // end.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(player.running()) << "without the show files a player not told to wait ends at once";
    // The show comes out.
    const QByteArray jpeg = encoded({64, 48}, Qt::red, "JPG");
    std::ofstream(folder / "IMAGES.DAT", std::ios::binary).write(jpeg.data(), jpeg.size());
    fs::copy_file(SLIDORA_IMAGING_LIBRARY, folder / "IMW32D30.DLL");
    // The files are all in place before the word is sent, because the player may read them as soon
    // as it arrives.
    ASSERT_TRUE(writeSlideList(folder / "IMAGES.SLD", std::vector<TSlideRecord>{slide("0")}).ok);
    player.say("Y");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string marked;
    // The mark file exists but is empty at first, so it is opened and read again every 20 ms until
    // it has a line.
    while (marked.empty() && std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(mark);
        std::getline(in, marked);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(marked.starts_with("first-slide ")) << "no first slide within a minute";
    player.terminate();
    // An exit code of 0 after SIGTERM means the player caught the signal and ended in order; being
    // killed by it would give -1.
    EXPECT_EQ(player.endsWithin(30), 0);

    // No word: the stub could not unpack the show, and the player ends quietly.
    for (const char* word : {"", "N"}) {
        // The first player left its mark in this file. Emptied, any line found later must come
        // from the player started next.
        std::ofstream(mark, std::ios::trunc).close();
        EarlyPlayer unheard(folder / "SHOW.EXE", mark);
        // The empty word closes the pipe without a byte, "N" sends a byte other than "Y". The show
        // files are complete by now, so it is the missing go-ahead and not a missing file that
        // ends the player.
        unheard.say(word);
        EXPECT_EQ(unheard.endsWithin(30), 0) << "word '" << word << "'";
        std::ifstream in(mark);
        std::string line;
        EXPECT_FALSE(std::getline(in, line)) << "it played";
    }
}

} // namespace
} // namespace slidora

namespace slidora {
namespace {

// The same fixture under its own name, for shows with transitions or music.
class PlayerMotionTest : public PlayerWindowTest {};

/// The display panel's picture as it is on screen.
QImage shownFrame(PlayerWindow& window) { return window.motionView->grab().toImage(); }

TEST_F(PlayerMotionTest, TheShowsTransitionsComeWithTheSlideListAndAreDrawnByTheRenderer) {
    ShowExtension extension;
    extension.show.transition = {TransitionKind::Crossfade, 1000};
    // One entry for each of the two records, left at its defaults: the crossfade that the timeline
    // reports for slide 1 comes from the show's setting.
    extension.slides.resize(2);
    const std::vector<TSlideRecord> records = {slide("0"), slide(pngOffset)};
    ASSERT_TRUE(writeSlideList(folder / "IMAGES.SLD", records, extension).ok);
    open();
    ASSERT_EQ(window->timeline().slideCount(), 2);
    EXPECT_EQ(window->timeline().slide(1).transition, TransitionKind::Crossfade);
    EXPECT_TRUE(window->rendersFrames());
    window->play();
    EXPECT_TRUE(window->motionView->isVisible());
    EXPECT_FALSE(window->picture->isVisible()) << "the renderer draws the picture";
    const QPoint centre = window->motionView->rect().center();
    // JPEG is lossy, so the red is checked against a bound and not for an exact 255.
    EXPECT_EQ(QColor(shownFrame(*window).pixel(centre)).red() > 200, true) << "the red JPEG";

    passTime(2000); // the blue slide is due: its crossfade starts
    EXPECT_EQ(window->playback().currentSlide(), 1);
    EXPECT_TRUE(window->frameTimer().isActive()) << "frames are drawn while it runs";
    // Half of the 1000 ms crossfade: red falls from 255 to about 127 while blue rises to about
    // 127. No wake() is needed, as grabbing the view paints it for the clock's present time. The
    // tolerance of 12 covers JPEG loss and rounding.
    clock.now += 500;
    const QColor halfway(shownFrame(*window).pixel(centre));
    EXPECT_NEAR(halfway.red(), 127, 12);
    EXPECT_NEAR(halfway.blue(), 127, 12);
    // 500 + 600 = 1100 ms, just past the end of the crossfade and well before the next slide is
    // due, so the picture must be plain blue.
    clock.now += 600;
    const QColor after(shownFrame(*window).pixel(centre));
    EXPECT_LT(after.red(), 30);
    EXPECT_GT(after.blue(), 220);
}

TEST_F(PlayerMotionTest, AShowWithoutMotionPlaysThroughTheImageViewAsBefore) {
    // Written without a ShowExtension, so there is no transition to draw and the window keeps to
    // its image view.
    writeList({slide("0"), slide(pngOffset)});
    open();
    EXPECT_FALSE(window->rendersFrames());
    window->play();
    EXPECT_TRUE(window->picture->isVisible());
    EXPECT_FALSE(window->motionView->isVisible());
}

/// `seconds` of an 8 kHz 8-bit mono PCM WAV (a soft square wave).
void writeWav(const fs::path& file, int seconds) {
    std::string b = "RIFF";
    // Appends the lowest `bytes` bytes of v, low byte first, as WAV files need on any machine.
    const auto le = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(char(v >> (8 * i)));
    };
    const std::uint32_t samples = 8000u * std::uint32_t(seconds);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. Three seconds are 24000 samples of one byte, so 24036 is
    // written.
    le(36 + samples, 4);
    b += "WAVEfmt ";
    // Chunk length 16, PCM, one channel, 8000 samples and 8000 bytes a second, one byte per frame,
    // 8 bits per sample.
    le(16, 4), le(1, 2), le(1, 2), le(8000, 4), le(8000, 4), le(1, 2), le(8, 2);
    b += "data";
    le(samples, 4);
    // The level changes every 20 samples, so a full wave takes 40 and sounds at 200 Hz. Unsigned
    // 8-bit silence is 128; 116 and 140 lie 12 to either side, which keeps it quiet.
    for (std::uint32_t i = 0; i < samples; ++i) b.push_back(char((i / 20) % 2 ? 140 : 116));
    std::ofstream(file, std::ios::binary) << b;
}

// The music comes with the slide list, its tracks as members of the show folder (upper-cased
// by the archive); it starts with the show, and a track that is not there is named.
TEST_F(PlayerMotionTest, TheShowsMusicPlaysFromTheShowFolder) {
    writeWav(folder / "THEME.WAV", 3);
    ShowExtension extension;
    extension.slides.resize(2);
    // The list keeps the mixed-case name while the file is THEME.WAV, so the player has to find it
    // in spite of the case. Lost.ogg has no file at all.
    extension.music.tracks = {"Theme.wav", "Lost.ogg"};
    ASSERT_TRUE(writeSlideList(folder / "IMAGES.SLD", std::vector<TSlideRecord>{slide("0"), slide(pngOffset)},
                               extension).ok);
    open();
    EXPECT_FALSE(window->musicPlayer().isPlaying());
    window->play();
    EXPECT_TRUE(window->musicPlayer().isPlaying());
    // A missing track must not keep the others from playing; the notice names that one and leaves
    // out the track that was found.
    EXPECT_TRUE(window->noticeLabel->text().contains("Lost.ogg")) << window->noticeLabel->text().toStdString();
    EXPECT_FALSE(window->noticeLabel->text().contains("Theme.wav"));
    window->stop();
    // Music need not fall silent within stop() itself, so the check is repeated for up to 10
    // seconds while events are handled.
    QTRY_VERIFY_WITH_TIMEOUT(!window->musicPlayer().isPlaying(), 10000);
}

} // namespace
} // namespace slidora
