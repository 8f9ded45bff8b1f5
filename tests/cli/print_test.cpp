// `slidora-cli print`: the built program on show documents and pictures made at test time.
#include "clirun.h"
#include "editor/printing/systempaper.h"
#include "model/showdocument.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace slidora {
namespace {

using test::CliRun;

// Runs the program's print command on a generated show and judges it from outside: by exit code,
// by what it prints, and by the bytes of the PDF it leaves. The CliPrint fixture makes pictures,
// binds them into show.sdx and names the target out.pdf, both in a temporary folder; the helpers
// then read page count and page size back out of the file. Exit code 0 is a full print, 1 a PDF
// written with a picture missing, 2 a refusal. One test calls the paper choice directly, without
// starting the program.
CliRun runPrint(const QStringList& args) { return test::runCli(QStringList{"print"} + args); }


// Counts page objects by searching the raw bytes, or returns -1 when the file can't be opened or
// doesn't start as a PDF, so a failure is never taken for an empty document.
int pdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    // The character after "/Page" is part of each pattern because the page tree node is written
    // "/Type /Pages", which a search for the bare prefix would count as one page more.
    return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page/") +
               bytes.count("/Type /Page>") + bytes.count("/Type /Page\r"));
}

/// The first page's size in points, from its media box; empty when there is none.
QSizeF pdfPageSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression box(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
    // Latin-1 gives every byte a character, so binary streams in the file can't break the
    // conversion before the match.
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(file.readAll()));
    if (!m.hasMatch()) return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

// Sizes that went through the PDF as text may be rounded, so less than one point of difference
// passes; A4 and Letter are about 17 points apart in width.
bool sameSize(QSizeF a, QSizeF b) {
    return std::abs(a.width() - b.width()) < 1.0 && std::abs(a.height() - b.height()) < 1.0;
}

class CliPrint : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString picture(const QString& name) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Writes a show of `count` slides, each with a picture and a caption. `missingAt` is a slide
    // index as text: "1" points the second slide at missing.png, which is never made. The default
    // matches no index. Every call writes the same show.sdx, so a later call in a test replaces
    // the earlier show.
    QString show(int count, const QString& missingAt = {}) {
        std::vector<TSlideRecord> records;
        for (int i = 0; i < count; ++i) {
            const QString path = QString::number(i) == missingAt
                                     ? dir.filePath("missing.png")
                                     : picture(QString("p%1.png").arg(i));
            TSlideRecord r = newSlideRecord(path.toStdString(), {});
            r.CaptionText.assign("A caption for the journal pages");
            records.push_back(r);
        }
        const QString path = dir.filePath("show.sdx");
        EXPECT_TRUE(writeShowDocument(path.toStdString(), records).ok);
        return path;
    }

    QTemporaryDir dir;
    // Built from `dir`, so it must stay declared after it: members are initialised in order of
    // declaration. The file itself isn't made here, which lets tests check that a refused run left
    // none.
    QString pdf = dir.filePath("out.pdf");
};

TEST_F(CliPrint, WritesEveryPageOfTheShowIntoOnePdf) {
    const CliRun run = runPrint({show(16), pdf, "--layout", "1", "--frame-numbers", "--header",
                                   "--footer", "Holiday", "--paper", "a4", "--dpi", "300"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "2 page(s), 16 picture(s)\n");
    EXPECT_EQ(pdfPageCount(pdf), 2);
}

TEST_F(CliPrint, WithoutPaperItPrintsOnThePaperThePrintDialogStartsFrom) {
    const CliRun run = runPrint({show(2), pdf, "--dpi", "72"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The expected size comes from the editor's own printer set-up at run time, not from a fixed
    // paper, so the test holds on machines with different printers and locales.
    const QSizeF dialogPaper = newEditorPrinter()->pageLayout().pageSize().size(QPageSize::Point);
    EXPECT_TRUE(sameSize(pdfPageSize(pdf), dialogPaper))
        << pdfPageSize(pdf).width() << " x " << pdfPageSize(pdf).height() << " against "
        << dialogPaper.width() << " x " << dialogPaper.height();
}

struct LocalePaper {
    const char* locale;
    QPageSize::PageSizeId paper;
    std::vector<const char*> options;
};

class CliPrintPaper : public CliPrint, public ::testing::WithParamInterface<LocalePaper> {};

TEST_P(CliPrintPaper, FollowsTheLocaleWithoutAPrinterUnlessTold) {
    // A default printer's own paper comes before the locale, so the expected sizes below only hold
    // where there is none.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a default printer decides";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, and it is set only in the environment handed to
    // the program, not in the test's own process.
    environment.insert("LC_ALL", GetParam().locale);
    QStringList args{"print", show(1), pdf, "--dpi", "72"};
    for (const char* option : GetParam().options) args << option;
    const CliRun run = test::runCli(args, environment);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(sameSize(pdfPageSize(pdf), QPageSize(GetParam().paper).size(QPageSize::Point)));
}

// The last two cases set the option against the locale: a US locale with "--paper a4" must give
// A4, and a German one with "--paper letter" must give Letter.
INSTANTIATE_TEST_SUITE_P(
    Locales, CliPrintPaper,
    ::testing::Values(LocalePaper{"en_US.UTF-8", QPageSize::Letter, {}},
                      LocalePaper{"de_DE.UTF-8", QPageSize::A4, {}},
                      LocalePaper{"en_GB.UTF-8", QPageSize::A4, {}},
                      LocalePaper{"en_US.UTF-8", QPageSize::A4, {"--paper", "a4"}},
                      LocalePaper{"de_DE.UTF-8", QPageSize::Letter, {"--paper", "letter"}}));

TEST(SystemPaper, APrintersDefaultWinsOverTheLocale) {
    EXPECT_EQ(defaultPageSizeFor(QPageSize(QPageSize::A5), QLocale::ImperialUSSystem).id(),
              QPageSize::A5);
    // An empty page size stands for having no printer default, which leaves the measurement system
    // to decide. Imperial alone doesn't mean Letter: the UK system gets A4.
    EXPECT_EQ(defaultPageSizeFor({}, QLocale::ImperialUSSystem).id(), QPageSize::Letter);
    EXPECT_EQ(defaultPageSizeFor({}, QLocale::MetricSystem).id(), QPageSize::A4);
    EXPECT_EQ(defaultPageSizeFor({}, QLocale::ImperialUKSystem).id(), QPageSize::A4);
}

TEST_F(CliPrint, JournalLayoutsWithComments) {
    const CliRun run = runPrint({show(3), pdf, "--layout", "5", "--comments", "--dpi", "150"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(pdfPageCount(pdf), 2);
}

TEST_F(CliPrint, AMissingPictureLeavesItsCellEmptyAndIsSaid) {
    const CliRun run = runPrint({show(3, "1"), pdf, "--layout", "2", "--dpi", "150"});
    EXPECT_EQ(run.exitCode, 1);
    // Three slides, one without its file, count as two pictures; the page is still printed.
    EXPECT_EQ(run.out, "1 page(s), 2 picture(s)\n");
    EXPECT_TRUE(run.err.contains("missing.png")) << run.err.toStdString();
    EXPECT_EQ(pdfPageCount(pdf), 1);
}

struct BadCase {
    const char* name;
    QStringList args; ///< SHOW and OUT are put first
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
// Failures then show the case's name instead of the struct's bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class CliPrintRefuses : public CliPrint, public ::testing::WithParamInterface<BadCase> {};

TEST_P(CliPrintRefuses, WithAClearErrorAndNoFile) {
    const BadCase& c = GetParam();
    // Both files come first and are valid, so only the case's own arguments can cause the refusal.
    // With "--footer" last on the line, nothing follows that could be its value.
    const CliRun run = runPrint(QStringList{show(1), pdf} + c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
}

// Layouts 0 and 7 sit just outside the range 1 to 6. The names become part of the test names, so
// they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliPrintRefuses,
    ::testing::Values(BadCase{"LayoutZero", {"--layout", "0"}, "--layout takes 1 to 6"},
                      BadCase{"LayoutSeven", {"--layout", "7"}, "--layout takes 1 to 6"},
                      BadCase{"LayoutWord", {"--layout", "small"}, "--layout takes 1 to 6"},
                      BadCase{"FooterWithoutText", {"--footer"}, "--footer needs a value"},
                      BadCase{"UnknownOption", {"--colour"}, "unknown option --colour"},
                      BadCase{"ExtraFile", {"extra.pdf"}, "expected SHOW.sdx OUT.pdf"},
                      BadCase{"Paper", {"--paper", "legal"}, "--paper takes letter or a4"},
                      BadCase{"Dpi", {"--dpi", "100000"}, "--dpi takes 72 to 1200"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST_F(CliPrint, RefusesWhatItCannotReadOrWrite) {
    QFile notShow(dir.filePath("notes.sdx"));
    ASSERT_TRUE(notShow.open(QIODevice::WriteOnly));
    notShow.write("these are not slides");
    // Closing flushes the text to disk before the program reads it.
    notShow.close();
    CliRun run = runPrint({notShow.fileName(), pdf});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("cannot read")) << run.err.toStdString();

    run = runPrint({show(0), pdf});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("no slides")) << run.err.toStdString();

    run = runPrint({show(1), dir.filePath("no/such/folder/out.pdf")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("cannot write")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
} // namespace slidora
