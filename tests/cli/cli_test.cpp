// Runs the built slidora-cli on show documents made at test time.
#include "cli/commands.h"
#include "cli/json.h"
#include "clirun.h"
#include "model/showdocument.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace slidora {
namespace {

using test::CliRun;
using test::runCli;

// Drives the built command line tool and checks what a shell would see of it: exit code, standard
// output and standard error. A test builds a show from slide() records or from raw bytes, stores
// it through the CliInfo fixture in a temporary folder, and hands the path to runCli(). JSON
// output then goes through parseJson(), which reports bad JSON as a test failure and still returns
// an object. Parameterised suites repeat these steps for refused files, pipes and wrong arguments,
// and the last test calls the JSON escaping function directly, without a process.
QJsonObject parseJson(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // A parse failure is recorded without stopping the caller. The returned object is then empty,
    // and lookups in it give undefined values.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << bytes.toStdString();
    return doc.object();
}

// Builds a record that is awkward to print: the sound path holds quotes and a backslash, which
// JSON must escape, and the caption ends in a space, which must survive. The delay of 7, audio
// time on and text off are what PrintsEverySlideFieldAsJson expects, so change both together.
TSlideRecord slide(std::string_view image) {
    TSlideRecord r = newSlideRecord(image, SlideDefaults{7, true, false});
    r.AudioFile.assign("/sounds/\"quoted\"\\back.wav");
    r.TextFontColor = 0x0000FF;
    r.TextFontSize = 12;
    r.TextFontStyle = FontBold | FontUnderline;
    // The lone byte 0xE9 is é in Windows-1252 but is not valid UTF-8, so the output can match
    // "Café" only if the tool converts it.
    r.CaptionText.assign("Caf\xe9 au lait "); // Windows-1252 from an old document
    return r;
}

// gtest constructs a new fixture for each test, so fixed names such as tile.png cannot clash
// between tests. The folder goes when the fixture is destroyed.
class CliInfo : public ::testing::Test {
protected:
    QString path(const char* name) const { return mDir.filePath(QString::fromUtf8(name)); }
    QString writeDocument(const char* name, const std::vector<TSlideRecord>& records) {
        const FileWriteResult written = writeShowDocument(path(name).toStdString(), records);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(written.ok) << written.message;
        return path(name);
    }
    QString writeRaw(const char* name, std::vector<std::uint8_t> bytes) {
        // The stream is a temporary, flushed and closed at the end of this statement, before
        // another process opens the file.
        std::ofstream(path(name).toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }

    QTemporaryDir mDir;
};

TEST_F(CliInfo, PrintsEverySlideFieldAsJson) {
    const QString show = writeDocument("Trip.sdx", {slide("/pics/A.jpg"), slide("BLANK")});
    const CliRun run = runCli({"info", show});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());

    const QJsonObject root = parseJson(run.out);
    EXPECT_EQ(root.value("count").toInt(), 2);
    const QJsonArray slides = root.value("slides").toArray();
    ASSERT_EQ(slides.size(), 2);
    const QJsonObject first = slides.at(0).toObject();
    EXPECT_EQ(first.value("image").toString(), "/pics/A.jpg");
    EXPECT_EQ(first.value("audio").toString(), "/sounds/\"quoted\"\\back.wav");
    EXPECT_EQ(first.value("delay").toInt(), 7);
    EXPECT_EQ(first.value("useAudioTime"), QJsonValue(true));
    // Compared as a QJsonValue because toBool() turns a missing key into false and would let the
    // check pass.
    EXPECT_EQ(first.value("showText"), QJsonValue(false));
    // slide() sets no font name, so this one comes from newSlideRecord().
    EXPECT_EQ(first.value("fontName").toString(), "MS Sans Serif");
    EXPECT_EQ(first.value("fontColor").toInt(), 255);
    EXPECT_EQ(first.value("fontSize").toInt(), 12);
    EXPECT_EQ(first.value("fontStyle").toInt(), FontBold | FontUnderline);
    EXPECT_EQ(first.value("caption").toString(), QString::fromUtf8("Café au lait "));
    EXPECT_EQ(slides.at(1).toObject().value("image").toString(), "BLANK");
}

TEST_F(CliInfo, EmptyShowHasCountZero) {
    const CliRun run = runCli({"info", writeDocument("empty.sdx", {})});
    ASSERT_EQ(run.exitCode, 0);
    const QJsonObject root = parseJson(run.out);
    EXPECT_EQ(root.value("count").toInt(), 0);
    EXPECT_TRUE(root.value("slides").toArray().isEmpty());
}

// Serializes `present` records, then overwrites the count in the header with `announced`, so the
// two can disagree. The count is a 32-bit little-endian number at offset 15: 700 is 0x2BC and
// becomes BC 02 00 00, and -2 becomes FE FF FF FF.
std::vector<std::uint8_t> documentBytes(std::int32_t announced, int present) {
    std::vector<TSlideRecord> records(static_cast<std::size_t>(present), slide("/pics/x.jpg"));
    auto bytes = serializeShowDocument(records);
    for (int i = 0; i < 4; ++i) bytes[15 + i] = static_cast<std::uint8_t>(announced >> (8 * i));
    return bytes;
}

// Reading stops at 500 slides. This counts as a warning: the exit code stays 0, and standard error
// mentions the announced number.
TEST_F(CliInfo, DocumentAnnouncing700SlidesReports500) {
    const CliRun run = runCli({"info", writeRaw("big.sdx", documentBytes(700, 700))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject root = parseJson(run.out);
    EXPECT_EQ(root.value("count").toInt(), 500);
    EXPECT_EQ(root.value("slides").toArray().size(), 500);
    EXPECT_TRUE(run.err.contains("700")) << run.err.toStdString();
}

// The header announces three records, but two are whole and the third breaks off after 100 bytes.
// Exit code 1 marks a partial result, and the JSON must still parse.
TEST_F(CliInfo, TruncatedDocumentPrintsWhatWasReadAndExitsWithOne) {
    auto bytes = documentBytes(3, 2);
    bytes.resize(bytes.size() + 100); // part of a third record
    const CliRun run = runCli({"info", writeRaw("cut.sdx", bytes)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(parseJson(run.out).value("count").toInt(), 2);
    EXPECT_TRUE(run.err.contains("damaged")) << run.err.toStdString();
}

// A file that info must reject outright, with a phrase its message has to contain. The name
// becomes part of the test's name, so it must be unique and free of spaces.
struct Refusal {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* errorMentions;
};

// Makes gtest print the case's name in place of a dump of its bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second testing::Test base.
class CliInfoRefuses : public CliInfo, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CliInfoRefuses, WithExitCodeTwoAndNothingOnStdout) {
    const CliRun run = runCli({"info", writeRaw("show.sdx", GetParam().bytes)});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("show.sdx")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(GetParam().errorMentions)) << run.err.toStdString();
}

// Offset 19 follows the four count bytes and holds the low byte of the record size. Records are
// 824 bytes, 0x338, so the 0x39 passed below announces 825.
std::vector<std::uint8_t> withRecordSize(std::vector<std::uint8_t> bytes, std::uint8_t low) {
    bytes[19] = low;
    return bytes;
}

std::vector<std::uint8_t> shortened(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// The header is 23 bytes long, so the case cut to 22 lacks just its last byte.
INSTANTIATE_TEST_SUITE_P(
    Files, CliInfoRefuses,
    ::testing::Values(
        Refusal{"NotAShow", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "not a show document"},
        Refusal{"EndsInsideTheHeader", shortened(documentBytes(2, 0), 22), "not a show document"},
        Refusal{"NegativeCount", documentBytes(-2, 1), "negative"},
        Refusal{"RecordSize", withRecordSize(documentBytes(1, 1), 0x39), "record size"}),
    [](const auto& info) { return std::string(info.param.name); });

// Root shells, containers and CI jobs have no XDG_RUNTIME_DIR; Qt's note about it is not the
// tool's to print, while the tool's own messages still are.
TEST_F(CliInfo, StandardErrorCarriesOnlyTheToolsMessagesWithoutARuntimeFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const CliRun run = runCli({"thumb", path("nowhere.png"), path("tile.png")}, environment);
    EXPECT_EQ(run.exitCode, 2);
    // startsWith() also fails if anything at all is printed ahead of the tool's own message.
    EXPECT_TRUE(run.err.startsWith("slidora-cli: thumb: no such file")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("XDG_RUNTIME_DIR")) << run.err.toStdString();
}

TEST_F(CliInfo, MissingFileExitsWithTwo) {
    const CliRun run = runCli({"info", path("nowhere.sdx")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("nowhere.sdx")) << run.err.toStdString();
}

// A path that exists but holds no picture is told apart from a missing one.
TEST_F(CliInfo, ThumbOfWhatIsNoPictureFileSaysWhatItIs) {
    const QString pipe = path("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Reading these blindly goes wrong in different ways: /dev/zero has no end, the pipe blocks
    // until a writer comes, and a folder is not a byte stream. The 30 second deadline turns a hang
    // into exit code -1, which fails the test.
    for (const QString& notAPicture : {QStringLiteral("/dev/zero"), pipe, mDir.path()}) {
        const CliRun run = runCli({"thumb", notAPicture, path("tile.png")}, QProcessEnvironment::systemEnvironment(), 30000);
        EXPECT_EQ(run.exitCode, 2) << notAPicture.toStdString();
        EXPECT_FALSE(run.err.contains("no such file")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("not a picture file")) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("tile.png")));
    }
}

// An interrupted download still makes its tile; the message says the file is incomplete.
TEST_F(CliInfo, ThumbOfACutShortPictureSaysItIsIncomplete) {
    QImage picture(400, 300, QImage::Format_RGB32);
    // Green is the top eight bits of a wrapping 32-bit product, so it stays within 0 to 255. Pixel
    // (1, 0) gets red 7, green 246 and blue 1.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 7 % 256, (x * 131 + y * 71) * 2654435761u >> 24, (x ^ y) % 256));
    for (const char* format : {"JPG", "PNG"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, format));
        bytes.truncate(bytes.size() * 2 / 3);
        // The format doubles as the file name, so the file has no suffix to tell its type by.
        const QString cut = writeRaw(format, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        const CliRun run = runCli({"thumb", cut, path("tile.png")});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("incomplete")) << run.err.toStdString();
        EXPECT_TRUE(QImage(path("tile.png")).size() == QSize(80, 70)) << format;
        // Removed so that the PNG round cannot pass on the tile left by the JPG round.
        QFile::remove(path("tile.png"));
    }
}

// A slide name holding a NUL names no file; Qt's complaint about such names stays off the
// terminal.
TEST_F(CliInfo, SlideNamesHoldingANulAreNoFiles) {
    TSlideRecord record = slide("");
    // The explicit length of 16 covers ten characters, the NUL and five more. Without it the view
    // would end at the NUL.
    record.ImageFile.assign(std::string_view("/tmp/a.jpg\0b.jpg", 16));
    const QString show = writeDocument("nul.sdx", {record});
    for (const QStringList& args : {QStringList{"thumb", "--size", "64", show, path("t.png")},
                                    QStringList{"print", show, path("t.pdf")}, QStringList{"info", show}}) {
        const CliRun run = runCli(args);
        // The exit code may differ between commands; -1 would mean a crash or a timeout.
        EXPECT_NE(run.exitCode, -1) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.contains("Broken filename")) << args.join(' ').toStdString() << ": " << run.err.toStdString();
    }
}

// A named pipe given as the show has no writer: reading it would wait for ever.
class CliShowIsAPipe : public CliInfo, public ::testing::WithParamInterface<QStringList> {};

TEST_P(CliShowIsAPipe, IsRefusedAtOnce) {
    const QString pipe = path("show.sdx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The parameters are built before the temporary folder exists, so they carry placeholders.
    // Replacement works inside an argument too: OUT/out becomes the file out in that folder.
    QStringList args = GetParam();
    args.replaceInStrings(QStringLiteral("SHOW"), pipe);
    args.replaceInStrings(QStringLiteral("OUT"), mDir.path());
    const CliRun run = runCli(args, QProcessEnvironment::systemEnvironment(), 30000);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("not a regular file")) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(mDir.filePath(QStringLiteral("out"))));
}

INSTANTIATE_TEST_SUITE_P(Commands, CliShowIsAPipe,
                         ::testing::Values(QStringList{"info", "SHOW"},
                                           QStringList{"thumb", "--size", "128", "SHOW", "OUT/out"},
                                           QStringList{"print", "SHOW", "OUT/out"}));

// Arguments that bring up the usage text, with the exit code that goes with them.
struct UsageCase {
    const char* name;
    QStringList args;
    int exitCode;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class CliUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, ShowsTheUsageText) {
    const CliRun run = runCli(GetParam().args);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    // Usage that was asked for goes to standard output; usage after a mistake goes to standard
    // error.
    const QByteArray& text = GetParam().exitCode == 0 ? run.out : run.err;
    EXPECT_TRUE(text.contains("Usage: slidora-cli")) << text.toStdString();
    EXPECT_TRUE(text.contains("info SHOW.sdx")) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Arguments, CliUsage,
                         ::testing::Values(UsageCase{"NoCommand", {}, 2},
                                           UsageCase{"UnknownCommand", {"play", "x.sdx"}, 2},
                                           UsageCase{"InfoWithoutFile", {"info"}, 2},
                                           UsageCase{
                                               "InfoWithTwoFiles", {"info", "a.sdx", "b.sdx"}, 2},
                                           UsageCase{"Help", {"--help"}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliJson, EscapesWhatJsonRequires) {
    EXPECT_EQ(cli::jsonString("plain"), "\"plain\"");
    EXPECT_EQ(cli::jsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(cli::jsonString("tab\tnl\n"), "\"tab\\tnl\\n\"");
    EXPECT_EQ(cli::jsonString(std::string_view("\0\x1f", 2)), "\"\\u0000\\u001f\"");
    // Bytes that are already UTF-8 pass through unescaped.
    EXPECT_EQ(cli::jsonString("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
}

} // namespace
} // namespace slidora
