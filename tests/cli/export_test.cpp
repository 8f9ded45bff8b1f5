// Runs `slidora-cli export` on show documents, pictures and stand-in data files made at test
// time.
#include "cli/exportcommand.h"
#include "clirun.h"
#include "clishow.h"
#include "editor/standalone/portableruntime.h"
#include "editor/standalone/standalonebuild.h"
#include "model/showdocument.h"
#include "platform/stub/bundleunpacker.h"
#include "platform/stub/mappedfile.h"
#include "platform/stub/portablerun.h"
#include "platform/stub/sharedlibrarycheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace slidora {
namespace {

using test::runCli;
using ExportRun = test::CliRun;

// Runs the export command and checks its messages, its exit code and the bundle it writes. The
// fixture lays out a data folder holding the real stub and two short placeholder files, which is
// enough to build a bundle but not to play one. Exit code 0 means a full export, 1 a bundle with
// something left out, and 2 no bundle. The portable test uses the full data folder instead,
// unpacks the result with the stub's own functions and asks the dynamic loader where libraries
// come from. The last test calls findDataFolder() directly on a made-up folder tree.
class CliExport : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs with a missing stub or
    // folder.
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        QDir(mDir.path()).mkpath("data");
        QDir(mDir.path()).mkpath("empty");
        QFile stub(QStringLiteral(SLIDORA_STUB_PATH));
        ASSERT_TRUE(stub.open(QIODevice::ReadOnly));
        stubBytes = stub.readAll();
        write("data/slidora1.dat", stubBytes);
        write("data/slidora2.dat", "player");
        write("data/slidora3.dat", "library");
    }
    QString path(const QString& name) const { return mDir.filePath(name); }
    QByteArray stubBytes; ///< the real self-extracting stub
    // The file is closed when f goes out of scope, so its bytes are on disk before a command
    // starts. A failed ASSERT leaves this function but not its caller.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    /// A noisy picture, so the quality setting shows in the size of its PIC.
    QString picture(const QString& name) {
        QImage image(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256));
        EXPECT_TRUE(image.save(path(name), "PNG"));
        return path(name);
    }
    QString show(const QString& name, const std::vector<std::string>& images) {
        return test::writeShow(path(name), images);
    }
    // Returned by value, so a test can append further options with << to its own copy.
    QStringList exportArgs(const QString& showPath, const QString& target) const {
        return {"export", showPath, target, "--data-dir", path("data")};
    }

    QTemporaryDir mDir;
};

// The whole output is compared, so wording, order and line ends all count. The blank slide gets a
// progress line like the picture does.
TEST_F(CliExport, PrintsOneLinePerSlideAndWritesTheBundle) {
    const QString doc = show("trip.sdx", {picture("a.png").toStdString(), "BLANK"});
    const ExportRun run = runCli(exportArgs(doc, path("trip.exe")));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Processing image 1 of 2...\n"
                       "Processing image 2 of 2...\n"
                       "Creating Stand-alone Slidora...\n"
                       "Creating Stand-alone Slidora...done\n"
                       "Stand-alone Slidora created.\n");
    QFile bundle(path("trip.exe"));
    ASSERT_TRUE(bundle.open(QIODevice::ReadOnly));
    // The stub has to come first, unchanged, since the system runs the bundle by its leading
    // bytes; the packed data follows.
    EXPECT_TRUE(bundle.readAll().startsWith(stubBytes));
    EXPECT_TRUE(bundle.permissions() & QFileDevice::ExeOwner);
}

// Both exports use the same show and data files, so a difference in size comes from the picture. 1
// and 20 are the two ends of the accepted range.
TEST_F(CliExport, QualityChoosesTheCompression) {
    const QString doc = show("q.sdx", {picture("a.png").toStdString()});
    ASSERT_EQ(runCli(exportArgs(doc, path("low.exe")) << "--quality" << "1").exitCode, 0);
    ASSERT_EQ(runCli(exportArgs(doc, path("high.exe")) << "--quality" << "20").exitCode, 0);
    EXPECT_GT(QFileInfo(path("high.exe")).size(), QFileInfo(path("low.exe")).size());
}

// An unreadable picture does not stop the export. The bundle is still written, and exit code 1
// with a count tells a script that something is missing.
TEST_F(CliExport, SkippedPictureStillBuildsButExitsWithOne) {
    const QString doc = show("s.sdx", {path("missing.png").toStdString()});
    const ExportRun run = runCli(exportArgs(doc, path("s.exe")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("1 image could not be read")) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(path("s.exe")));
}

TEST_F(CliExport, DamagedShowIsNotBuilt) {
    const QString doc = show("cut.sdx", {"BLANK", "BLANK"});
    QFile file(doc);
    ASSERT_TRUE(file.resize(file.size() - 100)); // part of the second slide is lost
    const ExportRun run = runCli(exportArgs(doc, path("cut.exe")));
    // Stricter than info, which prints the readable slides of a damaged show and exits with 1.
    // Here nothing is written.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("damaged")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("cut.exe")));
}

// A show from elsewhere naming a private file as a slide's sound: the file is not packed, and
// the command's output names it.
TEST_F(CliExport, AFileThatIsNoSoundIsLeftOutWithAWarning) {
    write("secret.txt", "user:password\n");
    std::vector<TSlideRecord> records{newSlideRecord("BLANK", SlideDefaults{})};
    // The sound is set directly on the record, because writeShow() fills in image names alone.
    records[0].AudioFile.assign(path("secret.txt").toStdString());
    ASSERT_TRUE(writeShowDocument(path("s.sdx").toStdString(), records).ok);

    const ExportRun run = runCli(exportArgs(path("s.sdx"), path("s.exe")));

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("not a sound")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(path("secret.txt").toUtf8())) << run.err.toStdString();
    QFile bundle(path("s.exe"));
    ASSERT_TRUE(bundle.open(QIODevice::ReadOnly));
    // Looks for the file's contents, since the point is that its bytes do not travel with the
    // show.
    EXPECT_FALSE(bundle.readAll().contains("user:password"));
}

// One export that must fail before a bundle is written. The two flags choose which show is passed,
// and missingShow wins over emptyShow.
struct Failure {
    const char* name;
    QStringList extra;       ///< after the show and target (with --data-dir DATA unless set)
    bool emptyShow = false;
    bool missingShow = false;
    const char* errorMentions;
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class CliExportFails : public CliExport, public ::testing::WithParamInterface<Failure> {};

TEST_P(CliExportFails, WithExitCodeTwoAndNoBundle) {
    const Failure& f = GetParam();
    QString doc = f.emptyShow ? show("e.sdx", {}) : show("t.sdx", {"BLANK"});
    if (f.missingShow) doc = path("nowhere.sdx");
    QStringList args{"export", doc, path("t.exe")};
    // EMPTY stands for the fixture's folder without data files, whose path is not known when the
    // parameters are built.
    for (const QString& a : f.extra) args << (a == "EMPTY" ? path("empty") : a);
    // The data folder goes last, so in the QualityMissing case --quality is followed by --data-dir
    // rather than by the end of the line. The message must still name --quality.
    if (!f.extra.contains("--data-dir")) args << "--data-dir" << path("data");
    const ExportRun run = runCli(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(f.errorMentions)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("t.exe")));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CliExportFails,
    ::testing::Values(
        Failure{"NoDataFiles", {"--data-dir", "EMPTY"}, false, false, "slidora1.dat"},
        Failure{"QualityZero", {"--quality", "0"}, false, false, "1 to 20"},
        Failure{"QualityNotANumber", {"--quality", "high"}, false, false, "1 to 20"},
        Failure{"QualityMissing", {"--quality"}, false, false, "--quality"},
        Failure{"UnknownOption", {"--fast"}, false, false, "unknown option"},
        Failure{"EmptyShow", {}, true, false, "no slides"},
        Failure{"MissingShow", {}, false, true, "nowhere.sdx"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unpacked as the stub unpacks it, a portable show's player and plug-in find every library
// beyond the desktop's base inside the show's folder.
TEST_F(CliExport, PortableShowCarriesEveryLibraryThePlayerNeedsBeyondTheDesktopBase) {
    const QString doc = show("trip.sdx", {picture("a.png").toStdString()});
    const QStringList data = {"--data-dir", QStringLiteral(SLIDORA_DATA_FOLDER)};
    // The plain export is made just to print its size beside the portable one.
    ASSERT_EQ(runCli(QStringList{"export", doc, path("plain.exe")} + data).exitCode, 0);
    const ExportRun run = runCli(QStringList{"export", doc, path("trip.exe"), "--portable"} + data);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    std::printf("bundle: %lld bytes, portable: %lld bytes\n",
                static_cast<long long>(QFileInfo(path("plain.exe")).size()),
                static_cast<long long>(QFileInfo(path("trip.exe")).size()));

    QDir(mDir.path()).mkpath("tmp");
    stub::MappedFileOpen bundle = stub::MappedFile::open(path("trip.exe").toStdString());
    ASSERT_TRUE(bundle.file);
    // Unpacks in this process with the stub's code, so the test sees the same folder layout
    // without starting the player.
    stub::UnpackedBundle unpacked =
        stub::unpackBundle(bundle.file->bytes(), "trip.exe", path("tmp").toStdString());
    ASSERT_TRUE(unpacked.folder) << unpacked.message;
    // Must come before the library checks, which look for files under their runtime names, such as
    // libqxcb.so.
    const stub::PortableRun portable = stub::restoreRuntimeNames(*unpacked.folder, unpacked.members);
    ASSERT_TRUE(portable.portable);
    ASSERT_EQ(portable.message, "");
    const std::filesystem::path folder = unpacked.folder->path();

    const QByteArray oldPath = qgetenv("LD_LIBRARY_PATH");
    // Points the loader at the unpacked folder, and at no other extra folder, while the listings
    // are made.
    qputenv("LD_LIBRARY_PATH", QByteArray::fromStdString(folder.string()));
    const std::filesystem::path player = folder / unpacked.programName;
    stub::MappedFileOpen playerFile = stub::MappedFile::open(player.string());
    ASSERT_TRUE(playerFile.file);
    // The loader's path is read from the player and reused for the other two files, as shared
    // libraries do not normally name one.
    const std::string loader = stub::elfInterpreter(playerFile.file->bytes());
    int packed = 0;
    for (const std::filesystem::path& binary : {player, folder / "IMW32D30.DLL", folder / "libqxcb.so"}) {
        ASSERT_TRUE(std::filesystem::exists(binary)) << binary;
        const auto libraries = stub::librariesInListing(stub::loaderListing(binary.string(), loader));
        ASSERT_FALSE(libraries.empty()) << binary;
        for (const stub::LoadedLibrary& library : libraries) {
            // Libraries of the desktop base may come from the system and are not expected in the
            // bundle.
            if (isDesktopBaseLibrary(library.name)) continue;
            ++packed;
            // EXPECT keeps the loop going, so one run reports all misplaced libraries and which
            // binary needed them.
            EXPECT_EQ(std::filesystem::path(library.path).parent_path(), folder)
                << library.name << " of " << binary.filename() << " from " << library.path;
        }
    }
    qputenv("LD_LIBRARY_PATH", oldPath);
    // Guards against a check that passes because it skipped everything. A library needed by two of
    // the binaries is counted twice.
    EXPECT_GT(packed, 5) << "Qt's libraries at least";
}

// The three data files are found beside the program, in an installed prefix's lib/slidora,
// or beside the editor of a build tree, whichever holds all three first.
TEST(CliExportDataFiles, AreFoundInTheBuildTreeAndUnderAnyInstallPrefix) {
    QTemporaryDir dir;
    const std::filesystem::path root = QFile::encodeName(dir.path()).toStdString();
    // Creates a folder holding the first `files` of the three data files: 2 leaves out
    // slidora3.dat, and 0 makes an empty folder.
    const auto layOut = [&root](const std::string& folder, int files = 3) {
        std::filesystem::create_directories(root / folder);
        for (const char* name : {"slidora1.dat", "slidora2.dat", "slidora3.dat"})
            if (files-- > 0) std::ofstream(root / folder / name) << "data";
    };
    layOut("usr/lib/slidora");
    layOut("home/me/.local/lib/slidora");
    layOut("build/editor");
    layOut("partial/lib/slidora", 2);
    layOut("partial/bin", 0);
    // A program folder and the data folder expected for it, both relative to root; nullopt means
    // that none may be found.
    struct Case {
        std::string program;
        std::optional<std::string> found;
    };
    // The cases cover a sibling lib/slidora, the program's own folder, and the editor folder
    // beside build/cli. The partial prefix holds two files of three, so it must not count as
    // found.
    for (const Case& c : {Case{"usr/bin", "usr/lib/slidora"},
                          Case{"home/me/.local/bin", "home/me/.local/lib/slidora"},
                          Case{"build/editor", "build/editor"},
                          Case{"build/cli", "build/editor"},
                          Case{"partial/bin", std::nullopt}}) {
        std::filesystem::create_directories(root / c.program);
        const auto found = findDataFolder(root / c.program);
        // Fatal, so that *c.found below is read only when it holds a value.
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.program;
        if (found) {
            EXPECT_EQ(*found, root / *c.found) << c.program;
        }
    }
}

} // namespace
} // namespace slidora
