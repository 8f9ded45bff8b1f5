// The page arithmetic against values worked out by hand for Letter and A4 pages at 300 and
// 600 dpi, with printers whose left and top offsets differ (so a swap shows).
#include "editor/printing/printlayout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace slidora {
namespace {

// Checks the page arithmetic step by step: rounding, working area, cell grid, picture fitting, and
// the positions of labels, journal rules, header, footer and logo. The parameterised tests chain
// the functions: sheetWorkingArea feeds layoutGrid, the grid feeds sheetCells and
// fitPictureInCell, and their results feed pictureLeft and labelPosition, so one wrong early value
// upsets the later checks too. Cells, pictures and the logo are in twips, 1440 to the inch;
// labels, rules, header and footer are in printer pixels. Page counts, cell order, file name
// labels and comment wrapping are tested separately with literal values.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(112.5), 112);
    // Negative halves also go to the even side: −2.5 gives −2 where rounding away from zero would
    // give −3, and −3.5 gives −4 where rounding halves upwards would give −3.
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(-3.5), -4);
    EXPECT_EQ(roundHalfEven(2.4999), 2);
    EXPECT_EQ(roundHalfEven(2.5001), 3);
    // Only exact halves look for the even neighbour; −0.6 goes to the nearest integer, where a
    // plain cast to int would give 0.
    EXPECT_EQ(roundHalfEven(-0.6), -1);
}

/// Expected values for one page, worked out by hand from the rules of the sheets.
struct PageCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Filled by position: paper size, left and top offset, printable size, then the two
    // resolutions, all sizes in printer pixels.
    PageMetrics page;
    // Working area in twips: the printable width less one inch, and the printable height less 2000
    // twips.
    int wt, ht;
    // cell width and height of layouts 1 to 6
    int cells[6][2];
    // Small layout, 4000 × 3000 picture in row 1, column 1, label 101 pixels wide
    int smallFitW, smallFitH, smallLeftCol1, smallLabelX, smallLabelYRow1;
    // the same cell with a 3000 × 4000 picture
    int tallFitW, tallLeft, tallLabelX;
    // The left label is centred on a quarter of the printable width: 2400 ÷ 4 − 101 ÷ 2 = 600 − 50
    // = 550.
    int mediumLabelLeft, mediumLabelRight; // label 101 pixels wide
    // The last two ignore the label's width: a fifth of the printable width (2400 ÷ 5 = 480) and
    // its middle less 100 pixels (1200 − 100 = 1100).
    int smallJournalLabelX, mediumJournalLabelX, largeLabelX;
    // journal rules: small journal in row 1, medium journal second cell, large journal
    int j4Base, j4Left, j4Wrap, spacing, drop;
    // The rules start at the middle of the printable width, and their base is the second cell's
    // top: (1000 + 6680) × 300/1440 = 1600.
    int j5Base, j5Left;
    // The picture is centred on the printable width and not on the working area: (11520 − 8064) ÷
    // 2 = 1728 twips on Letter.
    int j6FitH, j6Base, j6PictureLeft;
    int headerX, footerY;
    // single image: a wide 4000 × 3000 and a tall 3001 × 4000 picture
    TwipsRect singleWide, singleTall;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// PageCase; without it a failure would show the struct as raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class PageArithmetic : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageArithmetic, WorkingAreaAndCells) {
    const PageCase& c = GetParam();
    const WorkingArea area = sheetWorkingArea(c.page);
    EXPECT_EQ(area.widthTwips, c.wt);
    EXPECT_EQ(area.heightTwips, c.ht);
    for (int layout = 1; layout <= 6; ++layout) {
        // The cast relies on the enum's values running from 1 to 6 in the order of the rows in
        // PageCase::cells.
        const LayoutGrid grid = layoutGrid(PrintLayout(layout), area);
        EXPECT_EQ(grid.cellWidth, c.cells[layout - 1][0]) << "layout " << layout;
        // Divisions drop their remainder before any multiplication. On A4 at 300 dpi the large
        // journal's width is 9984 ÷ 5 = 1996, times 4 = 7984, not the 7987 that 0.8 × 9984 would
        // round to.
        EXPECT_EQ(grid.cellHeight, c.cells[layout - 1][1]) << "layout " << layout;
    }
}

TEST_P(PageArithmetic, SmallLayoutPicturesAndLabels) {
    const PageCase& c = GetParam();
    const WorkingArea area = sheetWorkingArea(c.page);
    const LayoutGrid grid = layoutGrid(PrintLayout::Small, area);
    // Three columns to a row make index 4 the middle cell of the second row, so both the column
    // step and the row step enter the results.
    const SheetCell cell = sheetCells(grid, 0)[4]; // row 1, column 1
    ASSERT_EQ(cell.row, 1);
    ASSERT_EQ(cell.column, 1);

    // At the full cell width of 3360 this picture would be 2520 high, more than 2226, so the
    // height decides and the width becomes 2226 × 4 ÷ 3 = 2968.
    const PictureSize wide = fitPictureInCell(4000, 3000, grid.cellWidth, grid.cellHeight);
    EXPECT_EQ(wide, (PictureSize{c.smallFitW, c.smallFitH}));
    // Centred in its cell: on Letter the cell starts at 360 + 3360 + 200 = 3920, and (3360 − 2968)
    // ÷ 2 = 196 more gives 4116.
    const int left = pictureLeft(PrintLayout::Small, grid, area, cell.left, wide.width);
    EXPECT_EQ(left, c.smallLeftCol1);
    // The label's y lies 200 twips below the picture: (3826 + 2226 + 200) × 300/1440 = 1302.5,
    // which half-even rounding takes to 1302.
    const TextPosition label = labelPosition(PrintLayout::Small, c.page, area, left, cell.column,
                                             cell.top, wide.height, 101);
    EXPECT_EQ(label, (TextPosition{c.smallLabelX, c.smallLabelYRow1}));

    // The width is 2226 × 3 ÷ 4 = 1669.5, rounded to the even 1670.
    const PictureSize tall = fitPictureInCell(3000, 4000, grid.cellWidth, grid.cellHeight);
    EXPECT_EQ(tall, (PictureSize{c.tallFitW, grid.cellHeight}));
    const int tallLeft = pictureLeft(PrintLayout::Small, grid, area, cell.left, tall.width);
    EXPECT_EQ(tallLeft, c.tallLeft);
    EXPECT_EQ(
        labelPosition(PrintLayout::Small, c.page, area, tallLeft, 1, cell.top, tall.height, 101).x,
        c.tallLabelX);
}

TEST_P(PageArithmetic, LabelsOfTheOtherLayouts) {
    const PageCase& c = GetParam();
    const WorkingArea area = sheetWorkingArea(c.page);
    // The picture's left edge is passed as 0, so the expected x values come from the page, the
    // column and, where it counts, the label's width.
    const auto x = [&](PrintLayout layout, int column) {
        return labelPosition(layout, c.page, area, 0, column, 1000, 100, 101).x;
    };
    EXPECT_EQ(x(PrintLayout::Medium, 0), c.mediumLabelLeft);
    EXPECT_EQ(x(PrintLayout::Medium, 1), c.mediumLabelRight);
    EXPECT_EQ(x(PrintLayout::SmallJournal, 0), c.smallJournalLabelX);
    EXPECT_EQ(x(PrintLayout::MediumJournal, 0), c.mediumJournalLabelX);
    EXPECT_EQ(x(PrintLayout::Large, 0), c.largeLabelX);
    EXPECT_EQ(x(PrintLayout::LargeJournal, 0), c.largeLabelX);
}

TEST_P(PageArithmetic, JournalRules) {
    const PageCase& c = GetParam();
    const WorkingArea area = sheetWorkingArea(c.page);

    const LayoutGrid small = layoutGrid(PrintLayout::SmallJournal, area);
    const SheetCell row1 = sheetCells(small, 0)[1];
    // Row 1 starts at 1000 + 2226 + 600 = 3826 twips, which is pixel 797 at 300 dpi. The picture
    // height of 0 shows that the base comes from the cell's top alone.
    const JournalLines j4 = journalLines(PrintLayout::SmallJournal, c.page, row1.top, 0);
    EXPECT_EQ(j4.count, 8);
    EXPECT_EQ(j4.baseY, c.j4Base);
    EXPECT_EQ(j4.left, c.j4Left);
    EXPECT_EQ(j4.right, c.page.printableWidth);
    // The wrap width is what two truncated thirds leave over: on A4 at 300 dpi 2380 − 2 × 793 =
    // 794, one more than a third. The rules themselves run on to the right edge.
    EXPECT_EQ(j4.wrapWidth, c.j4Wrap);
    EXPECT_EQ(j4.spacing, c.spacing);
    // Spacing is a fifth of an inch, so at 300 dpi this rule lies at 797 + 8 × 60 = 1277, while
    // the first comment line starts only 20 pixels below the base.
    EXPECT_EQ(j4.lineY(8), c.j4Base + 8 * c.spacing);
    EXPECT_EQ(j4.commentY(0), c.j4Base + c.drop);

    const LayoutGrid medium = layoutGrid(PrintLayout::MediumJournal, area);
    const SheetCell second = sheetCells(medium, 0)[1];
    const JournalLines j5 = journalLines(PrintLayout::MediumJournal, c.page, second.top, 0);
    EXPECT_EQ(j5.count, 16);
    EXPECT_EQ(j5.baseY, c.j5Base);
    EXPECT_EQ(j5.left, c.j5Left);
    EXPECT_EQ(j5.wrapWidth, c.page.printableWidth / 2);

    const LayoutGrid large = layoutGrid(PrintLayout::LargeJournal, area);
    const PictureSize fit = fitPictureInCell(4000, 3000, large.cellWidth, large.cellHeight);
    EXPECT_EQ(fit.height, c.j6FitH);
    EXPECT_EQ(pictureLeft(PrintLayout::LargeJournal, large, area, large.firstLeft, fit.width),
              c.j6PictureLeft);
    // Here the picture's height is passed on, because the rules run across the full width below
    // the picture and move down with it.
    const JournalLines j6 = journalLines(PrintLayout::LargeJournal, c.page, 1000, fit.height);
    EXPECT_EQ(j6.count, 12);
    EXPECT_EQ(j6.baseY, c.j6Base);
    EXPECT_EQ(j6.left, 0);
    EXPECT_EQ(j6.wrapWidth, c.page.printableWidth);

    // A layout without journal lines reports a count of zero, so a loop over the count draws
    // nothing.
    EXPECT_EQ(journalLines(PrintLayout::Medium, c.page, 1000, 100).count, 0);
}

TEST_P(PageArithmetic, HeaderFooterAndLogo) {
    const PageCase& c = GetParam();
    // The header starts two inches plus 10 pixels from the left, so its x grows with the
    // resolution (610, then 1210); the footer stays 120 pixels above the bottom at either
    // resolution.
    EXPECT_EQ(headerPosition(c.page), (TextPosition{c.headerX, 10}));
    EXPECT_EQ(footerPosition(c.page), (TextPosition{10, c.footerY}));
    // The printer's left offset becomes the top and its top offset the left, as twips.
    EXPECT_EQ(logoRect(c.page, 135, 120),
              (TwipsRect{c.page.offsetLeft, c.page.offsetTop, 720, 640}));
    EXPECT_EQ(logoRect(c.page, 135, 120, 10),
              (TwipsRect{c.page.offsetLeft + 10, c.page.offsetTop + 10, 720, 640}));
}

TEST_P(PageArithmetic, SingleImagePlacement) {
    const PageCase& c = GetParam();
    // The wide picture takes the printable width less two inches, 8640 twips on Letter, and is
    // centred down the page: (15360 − 6480) ÷ 2 = 4440. TwipsRect lists top before left.
    EXPECT_EQ(singleImageRect(c.page, 4000, 3000), c.singleWide);
    // The tall one takes the working height of 12480 and is centred across: 5760 − 9363 ÷ 2 = 5760
    // − 4681 = 1079.
    EXPECT_EQ(singleImageRect(c.page, 3001, 4000), c.singleTall);
}

// Worked out by hand from the page sizes, e.g. Letter at 300 dpi with offsets 75 and 50:
// W = 2400/300 − 1 = 7 in, Wt = 10080; H = 3200/300 − 2000/1440, Ht = 15360 − 2000 = 13360;
// the medium right label is 3 × 600 − round(112.5) − 50 = 1800 − 112 − 50 = 1638.
// clang-format off: one page a block, its values in the order of PageCase.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageArithmetic,
    ::testing::Values(
        PageCase{
            "Letter300",
            {2550, 3300, 75, 50, 2400, 3200, 300, 300},
            10080,
            13360,
            {{3360, 2226}, {5040, 3340}, {10080, 13360}, {3360, 2226}, {5040, 6680}, {8064, 10688}},
            2968,
            2226,
            4116,
            1120,
            1302,
            1670,
            4765,
            1255,
            550,
            1638,
            340,
            480,
            1100,
            797,
            900,
            800,
            60,
            20,
            1600,
            1200,
            6048,
            1639,
            1728,
            610,
            3080,
            {4440, 1000, 8640, 6480},
            {1000, 1079, 9363, 12480}},
        PageCase{
            "Letter600",
            {5100, 6600, 150, 100, 4800, 6400, 600, 600},
            10080,
            13360,
            {{3360, 2226}, {5040, 3340}, {10080, 13360}, {3360, 2226}, {5040, 6680}, {8064, 10688}},
            2968,
            2226,
            4116,
            2290,
            2605,
            1670,
            4765,
            2560,
            1150,
            3325,
            730,
            960,
            2300,
            1594,
            1800,
            1600,
            120,
            40,
            3200,
            2400,
            6048,
            3320,
            1728,
            1210,
            6280,
            {4440, 1000, 8640, 6480},
            {1000, 1079, 9363, 12480}},
        PageCase{
            "A4_300",
            {2480, 3508, 50, 60, 2380, 3388, 300, 300},
            9984,
            14262,
            {{3328, 2377}, {4992, 3565}, {9984, 14262}, {3328, 2377}, {4992, 7131}, {7984, 11408}},
            3169,
            2377,
            3967,
            1085,
            1365,
            1783,
            4660,
            1230,
            545,
            1623,
            340,
            476,
            1090,
            829,
            893,
            794,
            60,
            20,
            1694,
            1190,
            5988,
            1627,
            1720,
            610,
            3268,
            {4927, 1000, 8544, 6408},
            {1000, 692, 10040, 13382}},
        PageCase{
            "A4_600",
            {4961, 7016, 100, 120, 4761, 6776, 600, 600},
            9986,
            14262,
            {{3328, 2377}, {4993, 3565}, {9986, 14262}, {3328, 2377}, {4993, 7131}, {7988, 11408}},
            3169,
            2377,
            3967,
            2222,
            2731,
            1783,
            4660,
            2511,
            1140,
            3295,
            730,
            952,
            2280,
            1657,
            1787,
            1587,
            120,
            40,
            3388,
            2380,
            5991,
            3296,
            1719,
            1210,
            6656,
            {4926, 1000, 8546, 6410},
            {1000, 693, 10040, 13382}}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(SheetLayout, PagesAndCellsRunOnAcrossPages) {
    // An empty show needs no page at all; otherwise a part-filled page counts as a whole one, so
    // 16 slides at 15 a page need 2.
    EXPECT_EQ(sheetPageCount(PrintLayout::Small, 0), 0);
    EXPECT_EQ(sheetPageCount(PrintLayout::Small, 15), 1);
    EXPECT_EQ(sheetPageCount(PrintLayout::Small, 16), 2);
    EXPECT_EQ(sheetPageCount(PrintLayout::Medium, 13), 3);
    EXPECT_EQ(sheetPageCount(PrintLayout::Large, 3), 3);
    EXPECT_EQ(sheetPageCount(PrintLayout::SmallJournal, 11), 3);
    EXPECT_EQ(sheetPageCount(PrintLayout::MediumJournal, 3), 2);
    EXPECT_EQ(sheetPageCount(PrintLayout::LargeJournal, 500), 500);

    // The area is given directly, as inches and then twips, with Letter's values.
    const LayoutGrid grid = layoutGrid(PrintLayout::Small, {7.0, 9.27, 10080, 13360});
    const std::vector<SheetCell> page2 = sheetCells(grid, 1);
    ASSERT_EQ(page2.size(), 15u);
    // Pages count from 0, so the second begins with slide 1 × 15. sheetCells isn't told how many
    // slides there are, so a cell's slide can lie past the end of the show.
    EXPECT_EQ(page2[0].slide, 15);
    // Row by row, left to right; every page starts again at the top left.
    EXPECT_EQ(page2[0].top, 1000);
    EXPECT_EQ(page2[0].left, 360);
    EXPECT_EQ(page2[2].left, 360 + 2 * (3360 + 200));
    EXPECT_EQ(page2[3].left, 360);
    EXPECT_EQ(page2[3].top, 1000 + 2226 + 600);
    EXPECT_EQ(page2[14].top, 1000 + 4 * (2226 + 600));

    // The medium journal stacks its pictures with no gap.
    const LayoutGrid journal = layoutGrid(PrintLayout::MediumJournal, {7.0, 9.27, 10080, 13360});
    EXPECT_EQ(sheetCells(journal, 0)[1].top, 1000 + 6680);
}

TEST(SheetLayout, LayoutNumbers) {
    // The first argument is the size, 1 to 3, and the flag picks the journal variant of that size.
    EXPECT_EQ(printLayoutFor(1, false), PrintLayout::Small);
    EXPECT_EQ(printLayoutFor(3, false), PrintLayout::Large);
    EXPECT_EQ(printLayoutFor(1, true), PrintLayout::SmallJournal);
    EXPECT_EQ(printLayoutFor(2, true), PrintLayout::MediumJournal);
    EXPECT_TRUE(isJournal(PrintLayout::LargeJournal));
    EXPECT_FALSE(isJournal(PrintLayout::Large));
}

TEST(SheetLayout, FittingKeepsThePictureInsideItsCell) {
    // Square pictures are treated as tall ones: they take the cell's height.
    EXPECT_EQ(fitPictureInCell(500, 500, 3360, 2226), (PictureSize{2226, 2226}));
    // A very wide picture fits the width; a very tall one the height.
    EXPECT_EQ(fitPictureInCell(3000, 10, 3360, 2226), (PictureSize{3360, 11}));
    // The short side is rounded to whole twips: 10 × 2226 ÷ 3000 = 7.42 gives 7.
    EXPECT_EQ(fitPictureInCell(10, 3000, 3360, 2226), (PictureSize{7, 2226}));
    // A tall picture in a cell narrower than it: shrunk to the width after the height.
    EXPECT_EQ(fitPictureInCell(900, 1000, 1000, 2000), (PictureSize{1000, 1111}));
    // A picture without width has no proportions to scale by, so the result is a default
    // PictureSize.
    EXPECT_EQ(fitPictureInCell(0, 100, 1000, 1000), (PictureSize{}));
}

TEST(SheetLayout, LabelsTakeTheFileNameInLowerCase) {
    // Only the last part of the path is kept, and the extension is lowered along with the name.
    EXPECT_EQ(sheetLabel("/home/ann/Pictures/IMG_0003.JPG", false, 3), "img_0003.jpg");
    EXPECT_EQ(sheetLabel("/home/ann/Pictures/IMG_0003.JPG", true, 3), "#3 - img_0003.jpg");
    // A show made on another system names its folders with backslashes.
    EXPECT_EQ(sheetLabel("C:\\Photos\\Beach.bmp", true, 12), "#12 - beach.bmp");
    EXPECT_EQ(sheetLabel("plain.png", false, 1), "plain.png");
}

// Every character is 10 pixels wide.
int tenPerCharacter(const QString& text) {
    // A fixed width makes the line breaks independent of the installed fonts: a width of 100 holds
    // exactly ten characters.
    return int(text.size()) * 10;
}

struct WrapCase {
    const char* text;
    int width;
    QStringList lines;
};
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" in " << c.width;
}

class CommentWrapping : public ::testing::TestWithParam<WrapCase> {};

TEST_P(CommentWrapping, LinesNeverExceedTheWrapWidth) {
    const WrapCase& c = GetParam();
    // Takes the measuring function as an argument, which lets the test stand in for real font
    // metrics.
    const QStringList lines = wrapText(QString::fromUtf8(c.text), c.width, tenPerCharacter);
    EXPECT_EQ(lines, c.lines);
    for (const QString& line : lines) {
        // A single character is exempt: where not even one fits, as at width 0, each still gets a
        // line of its own, so the wrapping can advance.
        if (line.size() > 1) {
            EXPECT_LE(tenPerCharacter(line), c.width) << line.toStdString();
        }
    }
}

// A line may fill the width exactly ("three four" is 100 of 100), a run of spaces counts as one,
// and a word that is too long is cut into full pieces. A blank line between texts is kept, yet
// text of spaces alone gives no lines.
INSTANTIATE_TEST_SUITE_P(
    Texts, CommentWrapping,
    ::testing::Values(WrapCase{"", 100, {}}, WrapCase{"   ", 100, {}},
                      WrapCase{"short", 100, {"short"}},
                      WrapCase{"one two three four", 100, {"one two", "three four"}},
                      WrapCase{"exactly ten", 110, {"exactly ten"}}, WrapCase{"a  b", 100, {"a b"}},
                      WrapCase{"abcdefghijklmno xy", 50, {"abcde", "fghij", "klmno", "xy"}},
                      WrapCase{"first line\r\nsecond", 200, {"first line", "second"}},
                      WrapCase{"x\n\ny", 200, {"x", "", "y"}},
                      WrapCase{"wide", 0, {"w", "i", "d", "e"}}));

} // namespace
} // namespace slidora
