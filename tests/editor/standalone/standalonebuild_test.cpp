// The stand-alone build without windows: the files it packs, the faults it must not have.
#include "editor/standalone/stagingfolder.h"
#include "imaging/codecs/imagedecoder.h"
#include "model/filesink.h"
#include "standalonefixture.h"

#include <QProcess>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace slidora::test {
namespace {

namespace fs = std::filesystem;

// at() throws for an index outside the list, so a list that is too short fails the test instead of
// reading past its end.
std::string imageOf(const SlideListRead& list, std::size_t i) {
    return list.records.at(i).ImageFile.str();
}

TEST_F(StandaloneTest, SingleBlankSlideGivesOneRecordAndEmptyImageData) {
    const auto result = build(request({slideFor("blank")}));
    ASSERT_TRUE(result.ok) << result.message;
    const Bundle bundle = readBundle(target());
    ASSERT_TRUE(bundle.error.empty()) << bundle.error;
    EXPECT_EQ(bundle.stub, stubBytes());
    // `names` keeps the order of the members in the archive, which the `members` map is not asked
    // for.
    EXPECT_EQ(bundle.names,
              (std::vector<std::string>{"SHOW.EXE", "IMW32D30.DLL", "IMAGES.DAT", "IMAGES.SLD"}));
    EXPECT_EQ(bundle.members.at("SHOW.EXE"), text("player program"));
    EXPECT_EQ(bundle.members.at("IMW32D30.DLL"), text("imaging library"));
    // The list takes 23 bytes before its records and 824 bytes for the one slide.
    EXPECT_EQ(bundle.members.at("IMAGES.SLD").size(), 23u + 824u);
    // The image data is packed even when it holds nothing; at() would throw if the member were
    // absent.
    EXPECT_TRUE(bundle.members.at("IMAGES.DAT").empty());
    const SlideListRead list = slideList(bundle);
    ASSERT_TRUE(list.ok()) << list.message;
    // The slide was given as "blank": the image name is written in capitals, while the caption
    // below keeps its case.
    EXPECT_EQ(imageOf(list, 0), "BLANK");
    EXPECT_EQ(list.records[0].CaptionText.str(), "caption of blank");
}

TEST_F(StandaloneTest, OffsetsCountTheBytesOfEarlierImages) {
    // The lengths differ, so a wrong offset cannot pass by chance.
    const Bytes first = filler(1000, 1), second = filler(500, 2);
    const auto a = file("pics/a.jpg", first);
    const auto b = file("pics/b.jpg", second);
    const auto result =
        build(request({slideFor(a.string()), slideFor("BLANK"), slideFor(b.string())}));
    ASSERT_TRUE(result.ok) << result.message;
    const Bundle bundle = readBundle(target());
    const SlideListRead list = slideList(bundle);
    ASSERT_EQ(list.records.size(), 3u);
    // In the bundle a slide's image name is the decimal offset of its data in IMAGES.DAT. The
    // first picture starts at 0, the blank slide adds no bytes, and the second follows at 1000.
    EXPECT_EQ(imageOf(list, 0), "0");
    EXPECT_EQ(imageOf(list, 1), "BLANK");
    EXPECT_EQ(imageOf(list, 2), "1000");
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(bundle.members.at("IMAGES.DAT"), both); // JPEG bytes packed unchanged
    EXPECT_TRUE(result.skippedImages.empty());
}

// One kind of picture and whether the build must convert it.
struct PictureCase {
    const char* name;
    const char* relative; ///< where the picture is written
    // The format to encode in; null writes plain bytes instead, for a kind that is not decoded.
    const char* format;
    bool converted;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// Joins the folders and helpers of the build fixture with a test parameter.
class PictureKinds : public StandaloneTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureKinds, ConvertedKindsBecomePicOthersStayAsTheyAre) {
    const PictureCase& c = GetParam();
    // Pictures packed as they are need not be pictures at all.
    const auto path = c.format ? picture(c.relative, c.format, {64, 40})
                               : file(c.relative, text("GIF89a and some bytes"));
    const auto result = build(request({slideFor(path.string())}));
    ASSERT_TRUE(result.ok) << result.message;
    // Copied, because the bundle it is taken from is a temporary that ends with this statement.
    const Bytes packed = readBundle(target()).members.at("IMAGES.DAT");
    if (!c.converted) {
        // With one slide, IMAGES.DAT is exactly that slide's file.
        EXPECT_EQ(packed, readBytes(path));
        return;
    }
    ASSERT_GE(packed.size(), 3u);
    // FF D8 are the first two bytes of any JPEG stream, so a converted picture is JPEG data.
    EXPECT_EQ(packed[0], 0xFF);
    EXPECT_EQ(packed[1], 0xD8);
    const auto decoded = imaging::decodeImageData(packed, "x.pic");
    ASSERT_TRUE(decoded.ok()) << decoded.result.error;
    EXPECT_EQ(decoded.result.image.width, 64);
    EXPECT_EQ(decoded.result.image.height, 40);
}

// The choice follows the extension, not the format: .jpeg is converted while .jpg is copied,
// although both hold JPEG data. The dotted folder checks that the extension is taken from the file
// name alone.
INSTANTIATE_TEST_SUITE_P(
    Extensions, PictureKinds,
    ::testing::Values(PictureCase{"BmpInCapitals", "pics/A.BMP", "BMP", true},
                      PictureCase{"Png", "pics/b.png", "PNG", true},
                      PictureCase{"BmpInDottedFolder", "my.pics/a.bmp", "BMP", true},
                      PictureCase{"JpegExtension", "pics/c.jpeg", "JPG", true},
                      PictureCase{"JpgUnchanged", "pics/d.jpg", "JPG", false},
                      PictureCase{"GifUnchanged", "pics/e.gif", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StandaloneRules, ExtensionsAndBlankSlides) {
    EXPECT_TRUE(convertsToPic("/x/A.BMP"));
    EXPECT_TRUE(convertsToPic("C:\\pics.old\\photo.Tiff"));
    EXPECT_TRUE(convertsToPic("/x/phone.HEIC"));
    EXPECT_FALSE(convertsToPic("/x/a.jpg"));
    // The dot belongs to the folder, so this file has no extension.
    EXPECT_FALSE(convertsToPic("/x.bmp/noext"));
    EXPECT_TRUE(isBlankImage("  blank "));
    EXPECT_FALSE(hasImageFile("Blank"));
    // Spaces alone count as no image, just like the word blank.
    EXPECT_FALSE(hasImageFile("   "));
    // Only the whole text can mean a blank slide, not a file that happens to be called blank.
    EXPECT_TRUE(hasImageFile("/a/blank.jpg"));
}

TEST_F(StandaloneTest, SoundsArePackedUnderUpperCaseNamesAndMissingOnesKeepTheirPath) {
    const auto sound = file("sounds/Bell.wav", wav("bell"));
    const std::string missing = (root() / "sounds" / "gone.wav").string();
    const auto result =
        build(request({slideFor("BLANK", sound.string()), slideFor("BLANK", missing)}));
    ASSERT_TRUE(result.ok) << result.message;
    const Bundle bundle = readBundle(target());
    EXPECT_EQ(bundle.members.at("BELL.WAV"), wav("bell"));
    // The four members of every bundle and BELL.WAV; the missing sound adds none.
    EXPECT_EQ(bundle.members.size(), 5u);
    const SlideListRead list = slideList(bundle);
    // The record keeps the case of the file name, while the member is stored in capitals.
    EXPECT_EQ(list.records[0].AudioFile.str(), "Bell.wav");
    EXPECT_EQ(list.records[1].AudioFile.str(), missing);
    // A file that does not exist keeps its path in the record and is not listed as skipped, unlike
    // one that exists but cannot be read.
    EXPECT_TRUE(result.skippedSounds.empty());
}

// Two different files named bell.wav must not share one member: each slide keeps its sound.
// The same file on two slides is packed once.
TEST_F(StandaloneTest, SameSoundNameFromTwoFoldersKeepsBothSounds) {
    const auto one = file("a/bell.wav", wav("first bell"));
    const auto two = file("b/bell.wav", wav("second bell"));
    const auto result = build(request({slideFor("BLANK", one.string()),
                                       slideFor("BLANK", two.string()),
                                       slideFor("BLANK", one.string())}));
    ASSERT_TRUE(result.ok) << result.message;
    const Bundle bundle = readBundle(target());
    EXPECT_EQ(bundle.members.at("BELL.WAV"), wav("first bell"));
    // The number goes before the extension, and the record of the second slide below follows the
    // new name.
    EXPECT_EQ(bundle.members.at("BELL_2.WAV"), wav("second bell"));
    // Four fixed members and two sounds, although three slides play one.
    EXPECT_EQ(bundle.members.size(), 6u);
    const SlideListRead list = slideList(bundle);
    EXPECT_EQ(list.records[0].AudioFile.str(), "bell.wav");
    EXPECT_EQ(list.records[1].AudioFile.str(), "bell_2.wav");
    EXPECT_EQ(list.records[2].AudioFile.str(), "bell.wav");
}

// The music's tracks travel as members, named in the bundle's slide list; a track the slides
// also play is packed once; one that cannot be read is left out of the music and named.
TEST_F(StandaloneTest, MusicTracksArePackedAndUnreadableOnesNamed) {
    const auto theme = file("music/Theme.wav", wav("theme"));
    const auto bell = file("sounds/bell.wav", wav("bell"));
    const auto notSound = file("music/notes.wav", text("no sound here"));
    const std::string gone = (root() / "music" / "gone.ogg").string();
    StandaloneBuildRequest r = request({slideFor("BLANK", bell.string())});
    r.extension.slides.resize(1);
    // Two usable tracks mixed with one that does not exist and one that is plain text, to show
    // that the order of the remaining ones is kept.
    r.extension.music.tracks = {theme.string(), gone, bell.string(), notSound.string()};
    r.extension.music.duckDb = 20;
    const auto result = build(r);
    ASSERT_TRUE(result.ok) << result.message;
    const Bundle bundle = readBundle(target());
    EXPECT_EQ(bundle.members.at("THEME.WAV"), wav("theme"));
    EXPECT_EQ(bundle.members.at("BELL.WAV"), wav("bell"));
    EXPECT_EQ(bundle.members.count("NOTES.WAV"), 0u);
    const SlideListRead list = slideList(bundle);
    // Tracks are stored by file name without a folder, and bell.wav refers to the member the slide
    // already uses.
    EXPECT_EQ(list.extension.music.tracks, (std::vector<std::string>{"Theme.wav", "bell.wav"}));
    EXPECT_EQ(list.extension.music.duckDb, 20);
    // The original paths are reported. A missing track counts as skipped, unlike the missing sound
    // of a slide.
    EXPECT_EQ(result.skippedMusic, (std::vector<std::string>{gone, notSound.string()}));
    EXPECT_NE(createdMessage(result).second.find("gone.ogg"), std::string::npos);
}

TEST_F(StandaloneTest, SoundNamedLikeTheBundleOwnFilesIsRenamed) {
    // In capitals this name equals the bundle's own image data, so without renaming there would be
    // two members IMAGES.DAT.
    const auto sound = file("s/images.dat", wav("a sound"));
    const auto result = build(request({slideFor("BLANK", sound.string())}));
    ASSERT_TRUE(result.ok) << result.message;
    const Bundle bundle = readBundle(target());
    EXPECT_EQ(bundle.members.at("IMAGES_2.DAT"), wav("a sound"));
    // The slide is blank, so the bundle's own member stays empty; the sound's bytes here would
    // mean that the two were mixed up.
    EXPECT_TRUE(bundle.members.at("IMAGES.DAT").empty());
}

TEST_F(StandaloneTest, ProgressTextsKeepTheirTrailingSpaces) {
    const auto result = build(request({slideFor("BLANK"), slideFor("BLANK")}));
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(progress, (std::vector<std::string>{
                            "Processing image 1 of 2...           ",
                            "Processing image 2 of 2...           ",
                            "Creating Stand-alone Slidora...               ",
                            "Creating Stand-alone Slidora...done               ",
                        }));
    EXPECT_EQ(createdMessage(result).first, "Stand-alone Slidora created.");
    // Nothing was left out, so there is no second line.
    EXPECT_EQ(createdMessage(result).second, "");
}

// Workers may finish in any order, but the data and the offsets must follow the order of the
// slides.
TEST_F(StandaloneTest, ParallelConversionWritesTheSameFilesAsOneWorker) {
    std::vector<TSlideRecord> slides;
    // Widths from 40 to 88 make the pictures differ, so two of them in the wrong order would
    // change the data.
    for (int i = 0; i < 7; ++i)
        slides.push_back(slideFor(
            picture("p/" + std::to_string(i) + ".png", "PNG", {40 + 8 * i, 30}).string()));
    // Puts a file that is copied as it is between the converted ones, so both ways of packing have
    // to keep their place.
    slides.insert(slides.begin() + 3, slideFor(file("p/x.jpg", filler(300, 9)).string()));
    auto serial = request(slides);
    serial.workers = 1;
    ASSERT_TRUE(build(serial).ok);
    // Read before the second build, which writes to the same target.
    const Bundle one = readBundle(target());
    auto parallel = request(slides);
    parallel.workers = 3;
    ASSERT_TRUE(build(parallel).ok);
    const Bundle three = readBundle(target());
    EXPECT_EQ(one.members.at("IMAGES.DAT"), three.members.at("IMAGES.DAT"));
    EXPECT_EQ(one.members.at("IMAGES.SLD"), three.members.at("IMAGES.SLD"));
    // One text for each of the 8 slides and two for the bundle. The list holds the texts of the
    // latest build only, or there would be 20.
    EXPECT_EQ(progress.size(), slides.size() + 2);
    // Converted pictures go straight into images.dat: no PIC file is left anywhere.
    EXPECT_TRUE(temporaryBaseIsEmpty());
}

// Gives just the slide numbers, which count from 1, so they can be compared in one step.
std::vector<int> slidesOf(const std::vector<LeftOutFile>& files) {
    std::vector<int> slides;
    for (const LeftOutFile& f : files) slides.push_back(f.slide);
    return slides;
}

// An image that is missing, unreadable as a picture or not a picture at all must not point
// its slide at the next image's data: the slide becomes blank and the build says so.
TEST_F(StandaloneTest, ImagesThatCannotBeReadBecomeBlankSlidesAndAreCounted) {
    // Made-up bytes are enough for a .jpg, since it is packed without being decoded.
    const auto good = file("p/good.jpg", filler(200, 3));
    // A .png has to be converted, so its contents do matter.
    const auto broken = file("p/broken.png", text("not a png at all"));
    const std::string missing = (root() / "p" / "missing.jpg").string();
    // A missing file is tried on both paths: the .jpg that would be copied and this .bmp that
    // would be converted.
    const std::string missingBmp = (root() / "p" / "missing.bmp").string();
    const std::string pipe = (root() / "p" / "pipe.png").string(); // would block a reader
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto result = build(request({slideFor(missing), slideFor(broken.string()),
                                       slideFor(missingBmp), slideFor(good.string()),
                                       slideFor(pipe)}));
    ASSERT_TRUE(result.ok) << result.message;
    // Slide 4 holds the good picture and is the only one not listed.
    EXPECT_EQ(slidesOf(result.skippedImages), (std::vector<int>{1, 2, 3, 5}));
    const SlideListRead list = slideList(readBundle(target()));
    EXPECT_EQ(imageOf(list, 0), "BLANK");
    EXPECT_EQ(imageOf(list, 1), "BLANK");
    EXPECT_EQ(imageOf(list, 2), "BLANK");
    // The three slides before it added no bytes, so the good picture starts at 0.
    EXPECT_EQ(imageOf(list, 3), "0");
    EXPECT_EQ(imageOf(list, 4), "BLANK");
    // The message lists the files in the order of the slides, with numbers from 1.
    EXPECT_EQ(createdMessage(result).second,
              "4 images could not be read and became blank slides: " + missing + " (slide 1), " +
                  broken.string() + " (slide 2), " + missingBmp + " (slide 3), " + pipe + " (slide 5).");
}

// One rule for whatever cannot be read, picture or sound: a device, a pipe, a folder, a file
// that gives nothing, a name holding a NUL (which the system would cut at the NUL, naming
// another file). Each is left out and named, and the build goes on.
TEST_F(StandaloneTest, UnreadablePicturesAndSoundsAreLeftOutNamedAndTheBuildGoesOn) {
    const auto good = file("p/good.jpg", filler(200, 3));
    const auto bell = file("s/bell.wav", wav("bell"));
    const std::string pipe = (root() / "p" / "pipe.wav").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = (root() / "p").string();
    // The NUL is added as a string of length one; inside a literal it would end the text and
    // "x.jpg" would be lost.
    const std::string withNul = good.string() + std::string(1, '\0') + "x.jpg";
    const std::string soundWithNul = bell.string() + std::string(1, '\0') + "x.wav";
    // /dev/zero never comes to an end and /proc/self/mem looks like a regular file but cannot be
    // read from its start, so neither waiting for the end nor checking the file type is enough.
    const auto result = build(request({slideFor("/proc/self/mem"), slideFor("/dev/zero"),
                                       slideFor(folder), slideFor(withNul),
                                       slideFor(good.string(), "/dev/null"),
                                       slideFor("BLANK", pipe), slideFor("BLANK", folder),
                                       slideFor("BLANK", soundWithNul),
                                       slideFor("BLANK", bell.string())}));
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(slidesOf(result.skippedImages), (std::vector<int>{1, 2, 3, 4}));
    // Slide 5 appears only here: its picture is good and only its sound is left out.
    EXPECT_EQ(slidesOf(result.skippedSounds), (std::vector<int>{5, 6, 7, 8}));
    const Bundle bundle = readBundle(target());
    EXPECT_EQ(bundle.members.at("IMAGES.DAT"), filler(200, 3)); // good.jpg once, for slide 5
    const SlideListRead list = slideList(bundle);
    for (int slide = 0; slide < 4; ++slide) EXPECT_EQ(imageOf(list, slide), "BLANK") << slide;
    // The name is emptied, so the player is not sent to a sound that could not be packed.
    for (int slide = 4; slide < 8; ++slide) EXPECT_EQ(list.records[slide].AudioFile.str(), "") << slide;
    EXPECT_EQ(list.records[8].AudioFile.str(), "bell.wav");
    const std::string detail = createdMessage(result).second;
    // A NUL is written as a backslash and a zero, so the message shows the whole name and does not
    // stop in the middle.
    for (const std::string& name : {std::string("/proc/self/mem"), std::string("/dev/zero"), folder,
                                    good.string() + "\\0x.jpg", std::string("/dev/null"), pipe,
                                    bell.string() + "\\0x.wav"})
        EXPECT_NE(detail.find(name), std::string::npos) << name << " in " << detail;
}

/// Fails the write that would take the file past `limit` bytes.
class FailingSink : public FileSink {
public:
    explicit FailingSink(std::size_t limit) : mLimit(limit) {}
    bool write(std::span<const std::uint8_t> bytes) override {
        // A write that would pass the limit is refused as a whole and not counted: with a limit of
        // 100, 60 bytes pass and a further 50 fail.
        if (mWritten + bytes.size() > mLimit) {
            // The text that the build's message must repeat when the image data fails.
            setError("No space left on device");
            return false;
        }
        mWritten += bytes.size();
        return FileSink::write(bytes);
    }

private:
    std::size_t mLimit;
    std::size_t mWritten = 0;
};

// Each value names the one step that is made to fail in a run.
enum class Fault { ImageData, SlideList, PlayerCopy, LibraryCopy, Bundle };

struct FaultCase {
    const char* name;
    Fault fault;
    // A part of the message that must tell the user which step or file failed.
    const char* messageMentions;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Runs the same build once for each fault, with everything else in working order.
class BuildFaults : public StandaloneTest, public ::testing::WithParamInterface<FaultCase> {};

// Any failure ends the build with a message, keeps the file that was to be replaced, leaves
// no partial bundle and no working folder, and never reports the show as created.
TEST_P(BuildFaults, EndTheBuildAndLeaveNothingBehind) {
    const FaultCase& c = GetParam();
    const auto image = file("p/a.jpg", filler(5000, 4));
    const auto sound = file("s/bell.wav", wav("bell"));
    // Stands where the new bundle would go and must still be there, unchanged, after the failure.
    writeBytes(target(), text("the older bundle"));
    auto r = request({slideFor(image.string(), sound.string())});
    // Both limits lie below what is written: 5000 bytes of image data against 2048, and a list of
    // more than 824 bytes against 100.
    FailingSink sink(c.fault == Fault::ImageData ? 2048 : 100);
    if (c.fault == Fault::ImageData) r.imageDataSink = &sink;
    if (c.fault == Fault::SlideList) r.slideListSink = &sink;
    // For the other faults this path is empty and equals no source file, so all copies succeed.
    const fs::path failing = c.fault == Fault::PlayerCopy    ? data() / "slidora2.dat"
                             : c.fault == Fault::LibraryCopy ? data() / "slidora3.dat"
                                                             : fs::path();
    // `failing` is captured by value, so the function does not depend on the local variable.
    r.copyFile = [failing](const fs::path& from, const fs::path& to) {
        std::error_code ec;
        if (from == failing) return std::make_error_code(std::errc::io_error);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        return ec;
    };
    if (c.fault == Fault::Bundle)
        r.bundleWriter = [](const fs::path& partial, const fs::path&,
                            std::span<const BundleMember>) {
            // Leaves an unfinished file on purpose, so the check of the target folder below proves
            // that the build removes it.
            writeBytes(partial, text("half a bundle"));
            return BundleResult{false, "disk full"};
        };

    const auto result = build(r);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(c.messageMentions), std::string::npos) << result.message;
    // The closing progress text contains "done" and must not appear in a build that failed.
    for (const std::string& p : progress) EXPECT_EQ(p.find("done"), std::string::npos) << p;
    EXPECT_EQ(readBytes(target()), text("the older bundle"));
    // One entry is left in the folder, the older bundle; a forgotten partial file would make it
    // two.
    EXPECT_EQ(std::distance(fs::directory_iterator(target().parent_path()), {}), 1);
    EXPECT_TRUE(temporaryBaseIsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Stages, BuildFaults,
    ::testing::Values(FaultCase{"ImageData", Fault::ImageData, "No space left on device"},
                      FaultCase{"SlideList", Fault::SlideList, "images.sld"},
                      FaultCase{"PlayerCopy", Fault::PlayerCopy, "slidora2.dat"},
                      FaultCase{"LibraryCopy", Fault::LibraryCopy, "slidora3.dat"},
                      FaultCase{"Bundle", Fault::Bundle, "disk full"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandaloneTest, RefusedBeforeAnythingIsWritten) {
    // One of the three data files is gone, and the message must name it.
    fs::remove(data() / "slidora3.dat");
    auto result = build(request({slideFor("BLANK")}));
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("slidora3.dat"), std::string::npos) << result.message;
    EXPECT_TRUE(build(request({})).message.find("no slides") != std::string::npos);
    // Put back, so that the next refusal can only come from the target's name.
    writeBytes(data() / "slidora3.dat", text("imaging library"));
    auto named = request({slideFor("BLANK")});
    // Apart from case this is the name of the bundle's own image data, and the player is packed
    // under the target's name.
    named.target = root() / "out" / "Images.Dat";
    EXPECT_FALSE(build(named).ok);
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_TRUE(temporaryBaseIsEmpty());
}

TEST_F(StandaloneTest, BundleIsRunnableAndLhasaAcceptsItsArchive) {
    const auto pic = picture("p/a.bmp", "BMP", {300, 200});
    ASSERT_TRUE(build(request({slideFor(pic.string()), slideFor("BLANK")})).ok);
    struct stat st {};
    ASSERT_EQ(::stat(target().c_str(), &st), 0);
    // The file must carry the owner's execute bit, or it could not be started.
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);

    const Bundle bundle = readBundle(target());
    const auto archive = root() / "archive.lzh";
    // Only the archive is handed over, in a file of its own, without the stub.
    writeBytes(archive, bundle.archive);
    QProcess lhasa;
    lhasa.start("lhasa", {"t", QString::fromStdString(archive.string())});
    // Where the program cannot be started the rest is skipped; the build and the execute bit have
    // been checked by then.
    if (!lhasa.waitForStarted()) GTEST_SKIP() << "lhasa is not installed";
    ASSERT_TRUE(lhasa.waitForFinished(60000));
    EXPECT_EQ(lhasa.exitCode(), 0) << lhasa.readAllStandardError().toStdString()
                                   << lhasa.readAllStandardOutput().toStdString();
    // The output is still unread at this point if the check above passed, because its message is
    // put together only on failure.
    const QByteArray listing = lhasa.readAllStandardOutput();
    for (const char* name : {"show.exe", "imw32d30.dll", "images.sld", "images.dat"})
        EXPECT_TRUE(listing.toLower().contains(name)) << listing.toStdString();
}

TEST_F(StandaloneTest, WorkingFolderIsPrivateAndNeverReusesATakenName) {
    // The first two names drawn are taken: by a folder and by a link to another folder.
    const auto elsewhere = root() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directory(temporaryBase() / "~0001001.TMP");
    fs::create_directory_symlink(elsewhere, temporaryBase() / "~0002002.TMP");
    // Counts the draws, so the names tried are predictable: first 0001001, then 0002002, then
    // 0003003.
    std::uint32_t n = 0;
    fs::path made;
    {
        // Lives in an inner block, because leaving it is what removes the folder.
        const StagingFolder staging(temporaryBase(), [&n] {
            ++n;
            return std::pair{n, n};
        });
        ASSERT_TRUE(staging.ok()) << staging.error();
        made = staging.path();
        EXPECT_EQ(made.filename(), "~0003003.TMP");
        // The mask keeps just the permission bits; the owner has them all and nobody else has any.
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
        // Nothing was created through the link that held the second name.
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
    EXPECT_FALSE(fs::exists(made));
    // A taken name belongs to someone else, so its folder outlives the clean-up.
    EXPECT_TRUE(fs::exists(temporaryBase() / "~0001001.TMP"));
    // The first number fills four hexadecimal digits and the second three, with leading zeros: 0xA
    // and 0xB give 000A and 00B.
    EXPECT_EQ(drawTemporaryName(0x7FFF, 0xFFE, ".TMP"), "~7FFFFFE.TMP");
    EXPECT_EQ(drawTemporaryName(0xA, 0xB, ".PIC"), "~000A00B.PIC");
}

// A slider position with the luminance factor, chrominance factor and sub-sampling index it must
// give.
struct QualityCase {
    int position;
    PicQuality expected;
};

class QualityTable : public ::testing::TestWithParam<QualityCase> {};

TEST_P(QualityTable, PositionGivesItsRow) {
    EXPECT_EQ(qualityForPosition(GetParam().position), GetParam().expected);
}

// Positions 13 and 14 share their factors and differ only in sub-sampling. Positions 0 and 21 lie
// outside the table and take the nearest row, 1 or 20.
INSTANTIATE_TEST_SUITE_P(Positions, QualityTable,
                         ::testing::Values(QualityCase{1, {90, 90, 2}},
                                           QualityCase{4, {66, 68, 2}},
                                           QualityCase{11, {30, 34, 2}},
                                           QualityCase{13, {24, 28, 2}},
                                           QualityCase{14, {24, 28, 1}},
                                           QualityCase{18, {14, 16, 0}},
                                           QualityCase{20, {8, 10, 0}},
                                           QualityCase{0, {90, 90, 2}},
                                           QualityCase{21, {8, 10, 0}}),
                         [](const auto& info) {
                             return "Position" + std::to_string(info.param.position);
                         });


// A show from elsewhere can name any file as a slide's sound; a private file that is no sound
// must not travel inside the bundle. It is left out, named in the closing message.
TEST_F(StandaloneTest, FilesThatAreNotSoundsAreLeftOutAndNamed) {
    const auto secret = file("private/passwd", text("root:x:0:0:root:/root:/bin/bash\n"));
    const auto bell = file("s/bell.wav", wav("bell"));
    const auto result = build(request({slideFor("BLANK", secret.string()),
                                       slideFor("BLANK", bell.string()),
                                       slideFor("BLANK", secret.string())}));
    ASSERT_TRUE(result.ok) << result.message;
    // The file is on two slides but is listed once.
    EXPECT_EQ(result.notSounds, std::vector<fs::path>{secret});
    const Bundle bundle = readBundle(target());
    // The sound comes before IMAGES.SLD, so the slide list is the last member.
    EXPECT_EQ(bundle.names,
              (std::vector<std::string>{"SHOW.EXE", "IMW32D30.DLL", "IMAGES.DAT", "BELL.WAV",
                                        "IMAGES.SLD"}));
    const SlideListRead list = slideList(bundle);
    // The record does not keep the path of the refused file.
    EXPECT_EQ(list.records[0].AudioFile.str(), "");
    EXPECT_EQ(list.records[1].AudioFile.str(), "bell.wav");
    const auto [created, detail] = createdMessage(result);
    EXPECT_EQ(created, "Stand-alone Slidora created.");
    EXPECT_NE(detail.find("not a sound"), std::string::npos) << detail;
    EXPECT_NE(detail.find(secret.string()), std::string::npos) << detail;
}

// A killed build leaves its working folder and a partial bundle; the next build removes both,
// and nothing that is not a killed build's: an unpacked show's folder, a running build's
// locked folder, a partial file still young, a file of the user's.
TEST_F(StandaloneTest, DebrisOfKilledBuildsIsRemovedByTheNextBuild) {
    // Two hours back, old enough for the clean-up; files that are not given this time count as
    // young.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    const auto makeOld = [&](const fs::path& path) {
        fs::last_write_time(path, old);
        return path;
    };
    const auto stagingFolder = [&](const std::string& name) {
        const fs::path folder = temporaryBase() / name;
        writeBytes(folder / "IMAGES.DAT", filler(100, 1));
        writeBytes(folder / std::string(StagingMarkerName), {});
        makeOld(folder / std::string(StagingMarkerName));
        // The folder's time is set last, because creating files in it moves that time forward
        // again.
        return makeOld(folder);
    };
    const fs::path killed = stagingFolder("~1234ABC.TMP");
    const fs::path running = stagingFolder("~5678DEF.TMP");
    // The lock belongs to this descriptor, so it holds against another open of the same file even
    // within this process, just as a running build's lock would.
    const int lock = ::open((running / std::string(StagingMarkerName)).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const fs::path unpackedShow = temporaryBase() / "~89ABCDE.TMP";
    // This folder is old and has a matching name but no marker file, and that alone must keep it.
    writeBytes(unpackedShow / "IMAGES.SLD", filler(10, 2));
    makeOld(unpackedShow);
    const fs::path out = target().parent_path();
    // Partial files come in two forms, with and without a leading dot, and both are removed once
    // they are old.
    const fs::path hiddenPartial = makeOld(file("out/.show.exe.~ABCDEF.part.123456.part", text("x")));
    const fs::path renamedPartial = makeOld(file("out/show.exe.~ABCDEF.part", text("x")));
    // Has the form of a partial file, so only its age keeps it.
    const fs::path youngPartial = file("out/.other.exe.654321.part", text("x"));
    // Old as well, but its name does not have the form the build gives its partial files.
    const fs::path usersFile = makeOld(file("out/notes.part", text("x")));

    // The lock must be held until the build is over, so the descriptor is closed only afterwards.
    const auto result = build(request({slideFor("BLANK")}));
    ::close(lock);

    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(hiddenPartial));
    EXPECT_FALSE(fs::exists(renamedPartial));
    for (const fs::path& kept : {running, unpackedShow, youngPartial, usersFile})
        EXPECT_TRUE(fs::exists(kept)) << kept;
}

struct NameCase {
    const char* name;
    const char* refusal; ///< part of the message; null: the name is used
};

// Builds to one target name for each case and checks either the bundle or the refusal.
class BundleNames : public StandaloneTest, public ::testing::WithParamInterface<NameCase> {};

// Legal Linux names are used as given; the rest are refused naming the user's file and the
// rule, never an internal path.
TEST_P(BundleNames, AreUsedOrRefusedWithTheRule) {
    const NameCase& c = GetParam();
    auto r = request({slideFor("BLANK")});
    r.target = target().parent_path() / c.name;
    // The null check comes first, since a string_view must not be made from a null pointer. Only
    // this case needs the folder to exist already.
    if (c.refusal != nullptr && std::string_view(c.refusal) == "is a folder")
        fs::create_directories(r.target);
    const auto result = build(r);
    if (c.refusal == nullptr) {
        ASSERT_TRUE(result.ok) << result.message;
        // The player is the first member and takes the target's name in capitals.
        EXPECT_EQ(readBundle(r.target).names.front(), lha::upperCaseAscii(c.name));
        return;
    }
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(c.refusal), std::string::npos) << result.message;
    EXPECT_NE(result.message.find(r.target.string()), std::string::npos) << result.message;
    EXPECT_EQ(result.message.find(temporaryBase().string()), std::string::npos) << result.message;
    // "Success" is the system's text for error number 0, so finding it would mean that the refusal
    // gave no real reason.
    EXPECT_EQ(result.message.find("Success"), std::string::npos) << result.message;
    EXPECT_TRUE(temporaryBaseIsEmpty());
}

// A colon alone is accepted, as in show:1.exe; one letter before it reads as a drive and is
// refused. The tests are named by index because these names hold characters that a test name may
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleNames,
    ::testing::Values(NameCase{"my..show.exe", nullptr}, NameCase{"show:1.exe", nullptr},
                      NameCase{"show (1).exe", nullptr}, NameCase{"C:show.exe", "drive letter"},
                      NameCase{"back\\slash.exe", "backslash"}, NameCase{"folder.exe", "is a folder"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace slidora::test
