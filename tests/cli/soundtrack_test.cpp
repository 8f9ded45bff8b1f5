// slidora-cli make --music/--duck, info's music and soundtrack, run as a script would run them.
#include "clirun.h"
#include "model/showdocument.h"

#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace slidora::test {
namespace {

// Makes shows with music through the program itself, then checks what the stored document, the
// info JSON and the mixed soundtrack file say about it. The CliMusic fixture supplies pictures and
// synthetic WAV tones of exact length in a temporary folder, so durations can be computed
// beforehand. Tests run make first, since info and soundtrack read the show it wrote. Refusals are
// checked both by their message and by the show file not being there.
class CliMusic : public ::testing::Test {
protected:
    QString path(const QString& name) const { return mDir.filePath(name); }
    QString picture(const QString& name) {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(path(name)));
        return path(name);
    }
    /// `ms` of a quiet tone.
    QString sound(const QString& name, int rate, int channels, int ms) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        // libsndfile takes a byte path, so the name is encoded the way Qt encodes file names for
        // the system.
        SNDFILE* file = sf_open(QFile::encodeName(path(name)).constData(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr);
        // Holds samples, not frames: 44100 Hz, 3000 ms and 2 channels give 132300 frames and
        // 264600 floats. Multiplying by `ms` before dividing by 1000 keeps lengths that aren't
        // whole seconds.
        std::vector<float> frames(std::size_t(rate) * std::size_t(ms) / 1000 * std::size_t(channels));
        // Samples are interleaved, and the integer division `i / channels` gives all channels of a
        // frame the same moment: in stereo, samples 0 and 1 both belong to frame 0.
        for (std::size_t i = 0; i < frames.size(); ++i)
            frames[i] = 0.2f * float(std::sin(2 * M_PI * 440.0 * double(i / std::size_t(channels)) / rate));
        // This call counts frames, so the number of samples is divided by the channels again;
        // passing the sample count would read past the end of a stereo buffer.
        sf_writef_float(file, frames.data(), sf_count_t(frames.size() / std::size_t(channels)));
        sf_close(file);
        return path(name);
    }
    static QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

    QTemporaryDir mDir;
};

TEST_F(CliMusic, MakeStoresTracksBesideTheShowRelativeAndInfoListsThem) {
    const QString a = picture("a.png"), b = picture("b.png");
    const QString theme = sound("theme.wav", 44100, 2, 3000), outro = sound("outro.wav", 22050, 1, 2000);
    const CliRun made = runCli({"make", path("show.sdx"), a, b, "--delay", "2", "--music", theme,
                                "--music", outro, "--duck", "9"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // Parses the file's bytes directly, so the next check sees the track names as stored and not
    // as info reports them.
    const ShowDocumentRead stored = parseShowDocument([&] {
        QFile file(path("show.sdx"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }());
    // Absolute paths went in, and bare file names are stored because the tracks lie beside the
    // show. Info turns them back into full paths below.
    EXPECT_EQ(stored.extension.music.tracks, (std::vector<std::string>{"theme.wav", "outro.wav"}));

    const CliRun info = runCli({"info", path("show.sdx")});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QJsonObject music = json(info.out)["music"].toObject();
    EXPECT_EQ(music["tracks"].toArray(), (QJsonArray{theme, outro}));
    EXPECT_EQ(music["duck"].toInt(), 9);
    // Volume and both fades weren't given to make, so these are the defaults; only the duck value
    // comes from the command line.
    EXPECT_EQ(music["volume"].toInt(), 100);
    EXPECT_EQ(music["fadeIn"].toDouble(), 1.0);
    EXPECT_EQ(music["fadeOut"].toDouble(), 3.0);

    // A show without music lists none.
    ASSERT_EQ(runCli({"make", path("plain.sdx"), a}).exitCode, 0);
    // The key itself must be absent, not present with an empty list.
    EXPECT_FALSE(json(runCli({"info", path("plain.sdx")}).out).contains("music"));
}

struct RefusedMake {
    const char* name;
    QStringList options; ///< "%1" stands for the folder
    const char* said;
};

void PrintTo(const RefusedMake& c, std::ostream* os) { *os << c.name; }

class CliMusicRefusals : public CliMusic, public ::testing::WithParamInterface<RefusedMake> {};

// The junk file and a good picture exist in every case, so "NotSound" fails on the file's content,
// "Missing" on its absence, and the others on the option alone.
TEST_P(CliMusicRefusals, NameTheProblemAndWriteNoShow) {
    QFile junk(path("notes.mp3"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no sound");
    junk.close();
    QStringList args{"make", path("show.sdx"), picture("a.png")};
    // Puts the temporary folder in place of "%1", since its path isn't known when the cases are
    // listed. Options without the marker pass through unchanged.
    for (const QString& option : GetParam().options) args << option.arg(mDir.path());
    const CliRun run = runCli(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(GetParam().said)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("show.sdx")));
}

INSTANTIATE_TEST_SUITE_P(
    CliMusic, CliMusicRefusals,
    ::testing::Values(RefusedMake{"NotSound", {"--music", "%1/notes.mp3"}, "notes.mp3"},
                      RefusedMake{"Missing", {"--music", "%1/gone.flac"}, "gone.flac"},
                      RefusedMake{"DuckTooFar", {"--duck", "41"}, "--duck takes"},
                      RefusedMake{"DuckNotANumber", {"--duck", "loud"}, "--duck takes"},
                      RefusedMake{"MusicWithoutFile", {"--music"}, "--music needs a value"}),
    [](const auto& info) { return std::string(info.param.name); });

// The soundtrack is as long as info's length, held sounds included; a track gone since the
// show was made is named, the file still written, and the exit code says so.
TEST_F(CliMusic, SoundtrackIsAsLongAsTheShowAndNamesMissingTracks) {
    const QString a = picture("a.png"), b = picture("b.png");
    const QString music = sound("music.wav", 48000, 2, 1500), spare = sound("spare.wav", 8000, 1, 500);
    ASSERT_EQ(runCli({"make", path("show.sdx"), a, b, "--delay", "2", "--music", music, "--music", spare})
                  .exitCode, 0);
    // The second slide holds for a 3.5 s narration.
    ShowDocumentRead show = readShowDocument(QFile::encodeName(path("show.sdx")).toStdString());
    // The narration of 3.5 s is longer than the 2 s delay, and UseAudioTime makes the slide last
    // as long as its sound.
    show.records[1].AudioFile.assign(sound("voice.wav", 22050, 1, 3500).toStdString());
    show.records[1].UseAudioTime = 1;
    // The extension read from the file is passed back, as it holds the music tracks that the
    // soundtrack run needs.
    ASSERT_TRUE(writeShowDocument(QFile::encodeName(path("show.sdx")).toStdString(), show.records,
                                  show.extension).ok);

    const double length = json(runCli({"info", path("show.sdx")}).out)["length"].toDouble();
    // 2 s for the first slide plus 3.5 s for the narrated one.
    EXPECT_EQ(length, 5.5);
    CliRun run = runCli({"soundtrack", path("show.sdx"), path("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path("out.wav")).constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    sf_close(file);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.channels, 2);
    // 5.5 s at 48000 Hz is 264000 frames, compared exactly. The music lasts only 1.5 s and 0.5 s,
    // so its own length can't account for the result.
    EXPECT_EQ(info.frames, sf_count_t(length * 48000));

    // The show still lists the track, so the next run meets a name without a file.
    ASSERT_TRUE(QFile::remove(spare));
    run = runCli({"soundtrack", path("show.sdx"), path("out.wav")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("spare.wav")) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(path("out.wav")));

    run = runCli({"soundtrack", path("show.sdx"), path("missing-folder/out.wav")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(QDir(path("missing-folder")).exists());
    // After the failed run and the ones before it, no file with ".part" in its name may remain.
    // Hidden files are asked for explicitly, because entryList leaves them out by default.
    EXPECT_EQ(QDir(mDir.path()).entryList({"*.part*", ".*.part*"}, QDir::Files | QDir::Hidden).size(), 0);
}

} // namespace
} // namespace slidora::test
