// Checks the Debian package of this build, unpacked into a scratch root as dpkg installs it:
// where its files land, what it declares, and that the programs run from there and find
// their data files relative to themselves.
#include "model/showdocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace slidora {
namespace {

const QString Work = QStringLiteral(SLIDORA_PACKAGE_WORK);
const QString Root = Work + "/root";

QString packageFile() {
    const QStringList debs = QDir(Work).entryList({"slidora_*.deb"}, QDir::Files);
    return debs.size() == 1 ? Work + '/' + debs.front() : QString();
}

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun run(const QString& program, const QStringList& args, const QString& workingFolder = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", Root + "/usr/bin:" + environment.value("PATH"));
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    // A bare name is looked up on the PATH the program gets, as a shell would.
    process.start(QStandardPaths::findExecutable(program, environment.value("PATH").split(':')),
                  args);
    ProgramRun result;
    if (!process.waitForFinished(120000)) return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString packageField(const QString& field) {
    return QString::fromUtf8(run("dpkg-deb", {"--field", packageFile(), field}).out).trimmed();
}

TEST(DebianPackage, DeclaresItsVersionAndTheLibrariesItsProgramsLoad) {
    ASSERT_FALSE(packageFile().isEmpty()) << "no package in " << Work.toStdString();
    EXPECT_EQ(packageField("Package"), "slidora");
    EXPECT_EQ(packageField("Version"), SLIDORA_VERSION);
    // Computed from the programs: the editor's toolkit, the player's sound and the codecs.
    const QString depends = packageField("Depends");
    for (const char* library : {"libqt6widgets6", "libqt6printsupport6", "libsdl2-2.0-0",
                                "libsndfile1", "libturbojpeg0", "libpng16-16", "libtiff6"})
        EXPECT_TRUE(depends.contains(library)) << library << " missing in: " << depends.toStdString();
}

TEST(DebianPackage, PutsEachFileWhereTheProgramsAndTheDesktopLookForIt) {
    struct Expected {
        const char* path;
        bool executable;
    };
    for (const Expected& file : {Expected{"bin/slidora", true}, Expected{"bin/slidora-cli", true},
                                 Expected{"lib/slidora/slidora1.dat", true},
                                 Expected{"lib/slidora/slidora2.dat", true},
                                 Expected{"lib/slidora/slidora3.dat", false},
                                 Expected{"share/slidora/help/index.html", false},
                                 Expected{"share/slidora/help/help.css", false}}) {
        const QFileInfo info(Root + "/usr/" + file.path);
        EXPECT_TRUE(info.isFile()) << file.path;
        if (file.executable) {
            EXPECT_TRUE(info.isExecutable()) << file.path;
        }
    }
    // Only the two programs go on the PATH; the data files are private.
    EXPECT_EQ(QDir(Root + "/usr/bin").entryList(QDir::Files),
              QStringList({"slidora", "slidora-cli"}));
}

class PackagedPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(cli).isExecutable()) << cli.toStdString();
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(QColor(20, 160, 40));
        ASSERT_TRUE(picture.save(mDir.filePath("green.png")));
        std::vector<TSlideRecord> slides{newSlideRecord("BLANK", SlideDefaults{}),
                                         newSlideRecord(local("green.png"), SlideDefaults{})};
        ASSERT_TRUE(writeShowDocument(local("trip.sdx"), slides).ok);
    }
    std::string local(const QString& name) const {
        return QFile::encodeName(mDir.filePath(name)).toStdString();
    }
    QString path(const QString& name) const { return mDir.filePath(name); }

    const QString cli = Root + "/usr/bin/slidora-cli";
    QTemporaryDir mDir;
};

TEST_F(PackagedPrograms, ReadAShowAndExportItWithTheDataFilesOfThePackage) {
    const ProgramRun info = run(cli, {"info", path("trip.sdx")});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains("\"count\": 2")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("green.png"));

    // No --data-dir: the stub, player and library are found in ../lib/slidora.
    const ProgramRun exported = run(cli, {"export", path("trip.sdx"), path("trip")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile bundle(path("trip"));
    ASSERT_TRUE(bundle.open(QIODevice::ReadOnly));
    EXPECT_EQ(bundle.read(4), QByteArray("\x7f" "ELF"));
    EXPECT_GT(bundle.size(), QFileInfo(Root + "/usr/lib/slidora/slidora1.dat").size());
}

// The thumbnailer entry is run as a file manager runs it: its Exec line with %s, %i and %o
// filled in, the program found on the PATH.
TEST_F(PackagedPrograms, ThumbnailerEntryDrawsTheFirstSlideWithAPicture) {
    const QStringList entries =
        QDir(Root + "/usr/share/thumbnailers").entryList({"*.thumbnailer"}, QDir::Files);
    ASSERT_EQ(entries.size(), 1);
    QSettings entry(Root + "/usr/share/thumbnailers/" + entries.front(), QSettings::IniFormat);
    const QString exec = entry.value("Thumbnailer Entry/Exec").toString();
    EXPECT_TRUE(entry.value("Thumbnailer Entry/MimeType").toString().contains("application/x-slidora-show"));
    QStringList words = exec.split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(words.size(), 2) << exec.toStdString();
    for (QString& word : words)
        word.replace("%s", "64").replace("%i", path("trip.sdx")).replace("%o", path("thumb.png"));
    const ProgramRun made = run(words.takeFirst(), words);
    ASSERT_EQ(made.exitCode, 0) << exec.toStdString() << ": " << made.err.toStdString();
    const QImage thumb(path("thumb.png"));
    EXPECT_EQ(thumb.size(), QSize(64, 43));
    EXPECT_EQ(thumb.pixelColor(32, 21), QColor(20, 160, 40));
}

} // namespace
} // namespace slidora
