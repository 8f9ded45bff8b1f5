// Contact sheets and single images drawn onto a recording page output, and written to PDF.
#include "editor/printing/picturequeue.h"
#include "editor/printing/sheetprinter.h"
#include "recordingoutput.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace slidora::test {
namespace {

// Prints small generated pictures and checks what reached the page. The fixture writes PNG files
// into a temporary folder, turns them into slides and passes them with the logo to
// printContactSheets or printSingleImage. RecordingOutput stands in for the printer and keeps each
// page's pictures, texts and lines, which the tests compare with pixel positions for Letter at 300
// dpi, where one twip is 300/1440 of a pixel. Further tests write a real PDF, make the output or a
// picture fail, and drive PictureQueue directly.
class SheetPrinterTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works without its
    // folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    /// A small picture file, `width` × `height`, named as given.
    QString picture(const QString& name, int width = 40, int height = 30) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(200, 80, 40));
        const QString path = dir.filePath(name);
        // The format is named, so the content is PNG whatever the extension says. EXPECT is used
        // because ASSERT can't return from a function with a result.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    /// `count` slides with pictures named Pic01.PNG, Pic02.PNG, ...
    std::vector<PrintSlide> slides(int count) {
        std::vector<PrintSlide> list;
        // Names count from 1 and are padded to two digits, so no name is part of another when
        // textsWith searches for it.
        for (int i = 1; i <= count; ++i)
            list.push_back({picture(QString("Pic%1.PNG").arg(i, 2, 10, QChar('0'))), {}});
        return list;
    }

    PrintReport print(const std::vector<PrintSlide>& list, const SheetOptions& options) {
        return printContactSheets(list, options, output, logo);
    }

    QTemporaryDir dir;
    // Pages pile up over several prints within one test, so a test that prints again clears
    // output.pages first.
    RecordingOutput output{letter300()};
    QImage logo = printLogo();
};

TEST(PrintFont, ArialResolvesToAFaceWithArialsMetrics) {
    // QFontInfo reports the font that was really matched, whereas QFont::family would only repeat
    // the requested name.
    const QString family = QFontInfo(printFont()).family();
    EXPECT_TRUE(family == "Liberation Sans" || family == "Arial") << family.toStdString();
    EXPECT_EQ(printFont().pointSize(), 8);
}

TEST(PrintLogo, IsASmallBitmapOfOurOwn) {
    EXPECT_EQ(printLogo().size(), QSize(135, 120));
}

TEST_F(SheetPrinterTest, SixteenSmallSlidesFillOnePageAndStartAnother) {
    // Default options give the small layout, 15 pictures to a page.
    const PrintReport report = print(slides(16), {});
    EXPECT_TRUE(report.ok()) << report.error.toStdString();
    EXPECT_EQ(report.pages, 2);
    EXPECT_EQ(report.pictures, 16);
    ASSERT_EQ(output.pages.size(), 2u);
    // Every page also carries the logo, drawn last.
    EXPECT_EQ(output.pages[0].pictures.size(), 15u + 1);
    // Must stop the test on a mismatch, because the checks below index both entries.
    ASSERT_EQ(output.pages[1].pictures.size(), 1u + 1);
    // The sixteenth picture sits in the top-left cell of the second page: 40 × 30 fitted to
    // 2968 × 2226 twips, left 360 + (3360 − 2968) ÷ 2 = 556, top 1000.
    EXPECT_EQ(output.pages[1].pictures[0].rect, QRect(116, 208, 618, 464));
    EXPECT_EQ(output.pages[1].textsWith("pic16.png").size(), 1u);
    // The logo: offsets 75 and 50 taken as twips (top and left), 720 × 640 twips.
    EXPECT_EQ(output.pages[1].pictures[1].rect, QRect(10, 16, 150, 133));
    EXPECT_TRUE(output.finished);
}

TEST_F(SheetPrinterTest, FrameNumbersRestartOnEveryPage) {
    SheetOptions options;
    options.frameNumbers = true;
    // Eighteen slides put three on the second page, so slide 18 is number 3 there.
    print(slides(18), options);
    ASSERT_EQ(output.pages.size(), 2u);
    // The search is case-sensitive, so it also proves that Pic18.PNG was printed in lower case.
    const auto third = output.pages[1].textsWith("pic18.png");
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].text, "#3 - pic18.png");
    EXPECT_EQ(output.pages[0].textsWith("#15 - pic15.png").size(), 1u);
}

TEST_F(SheetPrinterTest, LabelsSitUnderTheirPicturesAtTheLayoutsPositions) {
    SheetOptions options;
    options.frameNumbers = true;
    print(slides(2), options);
    ASSERT_EQ(output.pages.size(), 1u);
    const DrawnPage& page = output.pages[0];
    // Second cell: picture left 360 + 3560 + 196 = 4116 twips; label at
    // round(4116 × r) + round(7 × 240 × r) − tw ÷ 2 − round(180 × r), r = 300/1440.
    const QString label = "#2 - pic02.png";
    const auto drawn = page.textsWith(label);
    ASSERT_EQ(drawn.size(), 1u);
    // Measured on the recording device, since the label's width depends on the font that is
    // installed.
    const int tw = output.textWidth(label);
    EXPECT_EQ(drawn[0].baseline.x(), 858 + 350 - tw / 2 - 38);
    // y = round((1000 + 2226 + 200) × r) = 714, the top of the text.
    EXPECT_EQ(drawn[0].baseline.y(), 714 + output.ascent());
}

TEST_F(SheetPrinterTest, AFailingPictureLeavesItsCellEmptyInTheMediumLayout) {
    std::vector<PrintSlide> list = slides(3);
    // Only the path is changed, so the slide keeps its place in the list and its cell on the page.
    list[1].imagePath = dir.filePath("missing.png");
    SheetOptions options;
    options.layout = PrintLayout::Medium;
    options.frameNumbers = true;
    const PrintReport report = print(list, options);
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(report.pictures, 2);
    ASSERT_EQ(report.unreadable.size(), 1);
    EXPECT_TRUE(report.unreadable[0].contains("missing.png"));
    const DrawnPage& page = output.pages.at(0);
    // Two readable pictures and the logo: index 1 is therefore the third slide, not the second.
    ASSERT_EQ(page.pictures.size(), 2u + 1);
    // The third slide stays in the third cell (row 1, left column) and takes number 2; its
    // label is centred on the left half of the page, under its own picture.
    const int cellTop = 1000 + 3340 + 600;
    // 4940 twips is pixel 1029, where the third cell begins; a picture that had moved up into the
    // gap would lie at 208.
    EXPECT_EQ(page.pictures[1].rect.top(), twipsToPixels(cellTop, 300));
    EXPECT_LT(page.pictures[1].rect.left(), 1200);
    const auto label = page.textsWith("pic03.png");
    ASSERT_EQ(label.size(), 1u);
    // Numbers count the pictures that were printed, not the cells, so the unreadable one uses none
    // up.
    EXPECT_EQ(label[0].text, "#2 - pic03.png");
    EXPECT_EQ(label[0].baseline.x(), 2400 / 4 - output.textWidth(label[0].text) / 2);
    EXPECT_GT(label[0].baseline.y(), page.pictures[1].rect.bottom());
    EXPECT_TRUE(page.textsWith("missing").empty());
}

TEST_F(SheetPrinterTest, BlankSlidesLeaveEmptyCellsWithoutComplaint) {
    std::vector<PrintSlide> list = slides(2);
    // Put between two real pictures. Unlike a missing file, this path is not reported as
    // unreadable.
    list.insert(list.begin() + 1, PrintSlide{"BLANK", "caption"});
    const PrintReport report = print(list, {});
    EXPECT_EQ(report.pictures, 2);
    EXPECT_TRUE(report.unreadable.isEmpty());
}

struct JournalCase {
    PrintLayout layout;
    int linesPerPicture;
    int lineLeft; ///< printer pixels on the Letter page at 300 dpi
};
void PrintTo(const JournalCase& c, std::ostream* os) {
    *os << "layout " << int(c.layout);
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class JournalPages : public SheetPrinterTest, public ::testing::WithParamInterface<JournalCase> {};

TEST_P(JournalPages, RuleLinesWithAndWithoutComments) {
    const JournalCase& c = GetParam();
    std::vector<PrintSlide> list = slides(2);
    // Spaces alone wrap to no lines, so this slide adds no comment text but still gets its rules.
    list[0].caption = "  ";
    list[1].caption = "A day at the beach with the whole family and the dog, who ran off "
                      "with a sandwich while nobody was looking.";
    for (bool comments : {false, true}) {
        // Without this the second pass would count the first pass's rules as well.
        output.pages.clear();
        SheetOptions options;
        options.layout = c.layout;
        options.comments = comments;
        print(list, options);
        int lines = 0;
        for (const DrawnPage& page : output.pages) {
            for (const QLineF& line : page.lines) {
                EXPECT_EQ(line.x1(), c.lineLeft);
                // The rules end at the right edge of the printable area in all three layouts.
                EXPECT_EQ(line.x2(), 2400);
                EXPECT_EQ(line.y1(), line.y2());
            }
            lines += int(page.lines.size());
        }
        // Summed over all pages, since the large journal puts each slide on a page of its own. The
        // number is the same with and without comments, and for the blank caption too.
        EXPECT_EQ(lines, 2 * c.linesPerPicture) << "comments " << comments;
        int commentLines = 0;
        // With no header or footer asked for, text that lacks a file name can only be a comment
        // line.
        for (const DrawnPage& page : output.pages)
            for (const auto& t : page.texts)
                if (!t.text.contains(".png")) {
                    ++commentLines;
                    EXPECT_EQ(t.baseline.x(), c.lineLeft);
                }
        if (comments) {
            EXPECT_GE(commentLines, 1);
        } else {
            EXPECT_EQ(commentLines, 0);
        }
    }
}

// The left edges are those of the Letter page: a third of 2400 plus 100 pixels, half of 2400, and
// the full width.
INSTANTIATE_TEST_SUITE_P(Layouts, JournalPages,
                         ::testing::Values(JournalCase{PrintLayout::SmallJournal, 8, 900},
                                           JournalCase{PrintLayout::MediumJournal, 16, 1200},
                                           JournalCase{PrintLayout::LargeJournal, 12, 0}));

TEST_F(SheetPrinterTest, CommentsWrapWithinTheSmallJournalsWritingSpace) {
    std::vector<PrintSlide> list = slides(1);
    list[0].caption = "A day at the beach with the whole family and the dog, who ran off with "
                      "a sandwich while nobody was looking, and then it rained all afternoon.";
    SheetOptions options;
    options.layout = PrintLayout::SmallJournal;
    options.comments = true;
    print(list, options);
    const DrawnPage& page = output.pages.at(0);
    QStringList comment;
    for (const auto& t : page.texts)
        if (!t.text.contains(".png"))
            comment << t.text;
    // One line would pass the checks below without showing that the text wraps.
    ASSERT_GE(comment.size(), 2);
    // Joining the lines with single spaces must give back the whole caption, so no word was lost,
    // repeated or cut.
    EXPECT_EQ(comment.join(' '), list[0].caption.simplified());
    for (const QString& line : comment)
        EXPECT_LE(output.textWidth(line), 2400 - 2 * 800);
}

TEST_F(SheetPrinterTest, HeaderAndFooterOnEveryPage) {
    SheetOptions options;
    // One slide fills a page here, so two slides are enough to see both texts repeated.
    options.layout = PrintLayout::Large;
    options.header = true;
    options.footer = true;
    options.footerText = "Holiday 2026";
    options.showName = "/home/ann/holiday.sdx";
    // A fixed time keeps the header's text predictable.
    options.printedAt = QDateTime(QDate(2026, 7, 1), QTime(9, 5, 7));
    print(slides(2), options);
    ASSERT_EQ(output.pages.size(), 2u);
    for (const DrawnPage& page : output.pages) {
        // Matches only the part after the date and time; the hour is then accepted with or without
        // a leading zero.
        const auto header = page.textsWith(" - Filename: /home/ann/holiday.sdx");
        ASSERT_EQ(header.size(), 1u);
        EXPECT_TRUE(header[0].text.contains("9:05:07") || header[0].text.contains("09:05:07"))
            << header[0].text.toStdString();
        // Two inches plus 10 pixels from the left of the printable area.
        EXPECT_EQ(header[0].baseline.x(), 2 * 300 + 10);
        EXPECT_EQ(header[0].baseline.y(), 10 + output.ascent());
        const auto footer = page.textsWith("Holiday 2026");
        ASSERT_EQ(footer.size(), 1u);
        // Text is recorded at its baseline, so the ascent is added to the top of the line: 3200 −
        // 120 = 3080.
        EXPECT_EQ(footer[0].baseline, QPointF(10, 3200 - 120 + output.ascent()));
        // The large layouts put the label at the middle less 100, whatever its width.
        EXPECT_EQ(page.texts.front().baseline.x(), 1200 - 100);
    }
}

TEST_F(SheetPrinterTest, AnEmptyShowPrintsNothing) {
    const PrintReport report = print({}, {});
    EXPECT_TRUE(report.ok());
    EXPECT_TRUE(output.pages.empty());
}

TEST_F(SheetPrinterTest, APrinterThatRefusesAPageStopsThePrint) {
    // Counted from 0: the first page is printed and the second is refused, which is why the report
    // still shows one page and finish is not called.
    output.failAtPage = 1;
    const PrintReport report = print(slides(20), {});
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.pages, 1);
    EXPECT_FALSE(output.finished);
}

TEST_F(SheetPrinterTest, PicturesArePreparedAtTheSizeTheyArePrinted) {
    // 2000 × 1500 in a small cell at 300 dpi: 2968 × 2226 twips is 618 × 464 pixels.
    print({{picture("big.png", 2000, 1500), {}}}, {});
    ASSERT_EQ(output.pages.size(), 1u);
    // This is the size of the image handed to the painter, not of the area it covers, so the
    // scaling down took place before drawing.
    EXPECT_EQ(output.pages[0].pictures[0].pixels, QSize(618, 464));
}

struct SingleCase {
    int width, height;
    // Those working sizes are 8640 and 12480 twips; the order is top, left, width, height.
    TwipsRect rect; ///< Letter 300 with offsets 75 / 50: W = 6 in, H = 8.667 in after the margins
};
void PrintTo(const SingleCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class SingleImage : public SheetPrinterTest, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleImage, FillsTheWorkingWidthOrHeight) {
    const SingleCase& c = GetParam();
    const PrintReport report =
        printSingleImage(picture("one.png", c.width, c.height), output, logo);
    ASSERT_TRUE(report.ok()) << report.error.toStdString();
    ASSERT_EQ(output.pages.size(), 1u);
    const DrawnPage& page = output.pages[0];
    // The order is the reverse of the contact sheets, where the logo comes last. Its left edge
    // also shows the rounding: (50 + 10) × 300/1440 = 12.5 gives 12.
    ASSERT_EQ(page.pictures.size(), 2u);
    // The logo first, 10 twips in from the offsets, then the picture; no text at all.
    EXPECT_EQ(page.pictures[0].rect, QRect(12, 18, 150, 133));
    // Each value is converted by itself, so the width is rounded directly and not taken as the
    // difference of two rounded edges.
    const QRect expected(twipsToPixels(c.rect.left, 300), twipsToPixels(c.rect.top, 300),
                         twipsToPixels(c.rect.width, 300), twipsToPixels(c.rect.height, 300));
    EXPECT_EQ(page.pictures[1].rect, expected);
    EXPECT_TRUE(page.texts.empty());
}

// The square is 12480 twips wide on a printable width of 11520, so centring gives a negative left:
// 5760 − 6240 = −480.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SingleImage,
    ::testing::Values(SingleCase{400, 300, {4440, 1000, 8640, 6480}},
                      // square is treated as tall: full working height, centred across
                      SingleCase{300, 300, {1000, -480, 12480, 12480}},
                      SingleCase{300, 400, {1000, 1080, 9360, 12480}}));

TEST_F(SheetPrinterTest, AnUnreadableSingleImagePrintsNothing) {
    // A good picture first: nothing of it may appear in place of the bad one.
    ASSERT_TRUE(printSingleImage(picture("good.png"), output, logo).ok());
    // Drops the good picture's page, so any page found later must come from a failed print.
    output.pages.clear();
    QFile bad(dir.filePath("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture at all");
    bad.close();
    const PrintReport report = printSingleImage(bad.fileName(), output, logo);
    EXPECT_FALSE(report.ok());
    // The recorder adds a page as soon as beginPage accepts one, so an empty list shows the
    // picture was read before a page was begun.
    EXPECT_TRUE(output.pages.empty());
    EXPECT_FALSE(printSingleImage(dir.filePath("nothing-here.png"), output, logo).ok());
    EXPECT_TRUE(output.pages.empty());
}

TEST_F(SheetPrinterTest, APdfFileHoldsEveryPage) {
    const QString pdf = dir.filePath("sheets.pdf");
    {
        // Hides the fixture's recorder inside this block; the block's end destroys the PDF output
        // before the file is read back.
        PdfPageOutput output(pdf, QPageSize(QPageSize::Letter), 300);
        const PrintReport report = printContactSheets(slides(16), {}, output, logo);
        ASSERT_TRUE(report.ok()) << report.error.toStdString();
        EXPECT_EQ(report.pages, 2);
    }
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after "/Type /Page" is part of each pattern so that the page tree's own "/Type
    // /Pages" isn't counted.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                  bytes.count("/Type /Page/") + bytes.count("/Type /Page>"),
              2)
        << "page objects";
}

TEST_F(SheetPrinterTest, APdfThatCannotBeWrittenIsAnError) {
    // The missing folders make the file impossible to open, so the print must fail before a page
    // is counted.
    PdfPageOutput output(dir.filePath("no/such/folder/sheets.pdf"), QPageSize(QPageSize::A4), 300);
    const PrintReport report = printContactSheets(slides(1), {}, output, logo);
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(report.pages, 0);
}

// A decoder that throws on a worker thread gives a picture that is not ok, with the decoder's
// own words as the reason, and the pictures after it still come in order.
TEST(PictureQueue, ADecoderThatThrowsGivesItsMessageAsThePicturesError) {
    PictureQueue queue(
        3,
        [](int index) -> PreparedPicture {
            if (index == 1) throw std::runtime_error("Corrupt JPEG data: premature end");
            // An int has no what() to ask for a message, so this reaches the general wording
            // checked below.
            if (index == 2) throw 42;
            return {true, 10, 10, QImage(10, 10, QImage::Format_RGB32), {}};
        },
        2);
    EXPECT_TRUE(queue.takeNext().ok);
    const PreparedPicture broken = queue.takeNext();
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.error.toStdString(), "Corrupt JPEG data: premature end");
    const PreparedPicture unknown = queue.takeNext();
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.error.toStdString(), "the picture could not be read");
    // Asking for a fourth of three pictures returns one that is not ok, so the caller isn't left
    // waiting.
    EXPECT_FALSE(queue.takeNext().ok) << "past the end";
}

} // namespace
} // namespace slidora::test
