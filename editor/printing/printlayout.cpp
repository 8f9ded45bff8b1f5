/*
 * Works out where everything goes on contact sheets, journal sheets and single-image pages,
 * without drawing any of it. For a sheet, the working area leads to a grid, the grid to the cells
 * of a page, and a cell to the picture's size and left edge; labels and journal lines are then
 * placed from the picture. Pictures are measured in twips, while labels, lines, header and footer
 * come out in device pixels. The functions share no state, so each result follows from its
 * arguments alone.
 */
#include "editor/printing/printlayout.h"

#include <algorithm>
#include <cmath>

namespace slidora {

// Rounds to the nearest whole number, with exact halves going to the even neighbour. For 2.5,
// round(1.25) is 1 and the result 2; for 3.5, round(1.75) is 2 and the result 4.
int roundHalfEven(double value) {
    const double nearest = std::round(value); // halves away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return int(2.0 * std::round(value / 2.0));
    return int(nearest);
}

PrintLayout printLayoutFor(int size, bool journal) {
    // Sizes outside 1 to 3 are clamped. Adding 3 relies on each journal layout being numbered
    // three above its plain one: size 5 with journal gives 3 + 3 = 6.
    const int clamped = size < 1 ? 1 : (size > 3 ? 3 : size);
    return PrintLayout(clamped + (journal ? 3 : 0));
}

bool isJournal(PrintLayout layout) {
    return int(layout) > 3;
}

// Takes the left and top offsets off twice, once for each side, converts to inches, and then keeps
// back one inch of width and 2000 twips of height. A page 4960 dots wide with an offset of 100 at
// 600 dpi leaves 4760 / 600 - 1 = 6.93 inches, or 9984 twips. Without a resolution the default
// area is returned, which avoids dividing by zero.
WorkingArea sheetWorkingArea(const PageMetrics& page) {
    WorkingArea area;
    if (page.dpiX <= 0 || page.dpiY <= 0)
        return area;
    area.width = double(page.pageWidth - 2 * page.offsetLeft) / page.dpiX - 1.0;
    area.height = double(page.pageHeight - 2 * page.offsetTop) / page.dpiY - 2000.0 / TwipsPerInch;
    area.widthTwips = roundHalfEven(area.width * TwipsPerInch);
    area.heightTwips = roundHalfEven(area.height * TwipsPerInch);
    return area;
}

LayoutGrid layoutGrid(PrintLayout layout, const WorkingArea& area) {
    const int wt = area.widthTwips;
    const int ht = area.heightTwips;
    LayoutGrid g;
    switch (layout) {
    case PrintLayout::Small:
        g = {15, 3, 5, wt / 3, ht / 6, 360, 1000, 0, 0};
        break;
    case PrintLayout::Medium:
        g = {6, 2, 3, wt / 2, ht / 4, 360, 1000, 0, 0};
        break;
    case PrintLayout::Large:
        g = {1, 1, 1, wt, ht, 720, 1000, 0, 0};
        break;
    case PrintLayout::SmallJournal:
        g = {5, 1, 5, wt / 3, ht / 6, 360, 1000, 0, 0};
        break;
    case PrintLayout::MediumJournal:
        g = {2, 1, 2, wt / 2, ht / 2, 360, 1000, 0, 0};
        break;
    case PrintLayout::LargeJournal:
        g = {1, 1, 1, (wt / 5) * 4, (ht / 5) * 4, 720, 1000, 0, 0};
        break;
    }
    // The steps stay 0 where there is a single column or row. A Small sheet with 9984 twips of
    // width has cells of 3328, so its columns start 3528 apart.
    if (g.columns > 1)
        g.columnStep = g.cellWidth + 200;
    if (g.rows > 1)
        // The medium journal stacks its two pictures with no gap; the others leave 600 twips
        // for the label.
        g.rowStep = layout == PrintLayout::MediumJournal ? g.cellHeight : g.cellHeight + 600;
    return g;
}

int sheetPageCount(PrintLayout layout, int slideCount) {
    if (slideCount <= 0)
        return 0;
    // The number of pictures per page does not depend on the area, so an empty one will do.
    const int perPage = layoutGrid(layout, {}).perPage;
    // Rounds up: at 15 per page, 15 slides give 29 / 15 = 1 page and 16 give 30 / 15 = 2.
    return (slideCount + perPage - 1) / perPage;
}

// Fills the cell along the picture's longer side, then shrinks the result if the other side sticks
// out, keeping the proportions. A 4000 x 3000 picture in a 3000 x 1500 cell starts as 3000 x 2250
// and ends as 2000 x 1500. Square pictures start from the cell's height.
PictureSize fitPictureInCell(int pixelWidth, int pixelHeight, int cellWidth, int cellHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return {};
    PictureSize s;
    if (pixelWidth > pixelHeight) {
        s.width = cellWidth;
        s.height = roundHalfEven(double(cellWidth) * pixelHeight / pixelWidth);
    } else {
        s.height = cellHeight;
        s.width = roundHalfEven(double(cellHeight) * pixelWidth / pixelHeight);
    }
    if (s.width > cellWidth) {
        s.height = roundHalfEven(double(cellWidth) / s.width * s.height);
        s.width = cellWidth;
    }
    if (s.height > cellHeight) {
        s.width = roundHalfEven(double(cellHeight) / s.height * s.width);
        s.height = cellHeight;
    }
    return s;
}

// Numbers run on from page to page: on the second Small page, i = 4 is slide index 19 in column 1,
// row 1. A full page of cells is returned even for the last page, so indices can pass the last
// slide and the caller has to check them.
std::vector<SheetCell> sheetCells(const LayoutGrid& grid, int pageIndex) {
    std::vector<SheetCell> cells;
    cells.reserve(std::size_t(grid.perPage));
    for (int i = 0; i < grid.perPage; ++i) {
        const int column = grid.columns > 0 ? i % grid.columns : 0;
        const int row = grid.columns > 0 ? i / grid.columns : 0;
        cells.push_back({pageIndex * grid.perPage + i, column, row,
                         grid.firstTop + row * grid.rowStep,
                         grid.firstLeft + column * grid.columnStep});
    }
    return cells;
}

// Centres the picture in its cell, except that the large layouts centre it in the whole working
// area and the medium journal keeps it at a fixed left edge. A picture 3000 wide in a 3328 cell
// starting at 360 lands at 360 + 164 = 524.
int pictureLeft(PrintLayout layout, const LayoutGrid& grid, const WorkingArea& area, int cellLeft,
                int pictureWidth) {
    switch (layout) {
    case PrintLayout::Large:
    case PrintLayout::LargeJournal:
        return 720 + (area.widthTwips - pictureWidth) / 2;
    case PrintLayout::MediumJournal:
        return 360;
    default:
        return cellLeft + (grid.cellWidth - pictureWidth) / 2;
    }
}

QString sheetLabel(const QString& imagePath, bool frameNumbers, int frameNumber) {
    // Either kind of slash ends the folder part. With neither, cut is -1 and the whole text is the
    // name.
    const qsizetype cut = std::max(imagePath.lastIndexOf(u'\\'), imagePath.lastIndexOf(u'/'));
    const QString name = imagePath.mid(cut + 1).toLower();
    if (!frameNumbers)
        return name;
    // The number is filled in first, so a percent sign followed by a digit in the file name is not
    // taken for a placeholder.
    return QStringLiteral("#%1 - %2").arg(frameNumber).arg(name);
}

TextPosition labelPosition(PrintLayout layout, const PageMetrics& page, const WorkingArea& area,
                           int pictureLeftTwips, int column, int pictureTop, int pictureHeight,
                           int textWidth) {
    // The vertical resolution converts horizontal twips too, as the sheets always did.
    const double r = double(page.dpiY) / TwipsPerInch;
    const int pw = page.printableWidth;
    TextPosition p;
    // The label sits 200 twips under the picture: a top of 1000 and a height of 2000 at 600 dpi
    // give 3200 twips, or 1333 pixels.
    p.y = roundHalfEven((pictureTop + pictureHeight + 200) * r);
    switch (layout) {
    case PrintLayout::Small:
        // The area's width is in inches, so 240 twips per inch makes a sixth of it, which is half
        // of one of the three columns.
        p.x = roundHalfEven(pictureLeftTwips * r) + roundHalfEven(area.width * 240 * r) -
              textWidth / 2 - roundHalfEven(180 * r);
        break;
    case PrintLayout::Medium:
        p.x = column == 0 ? pw / 4 - textWidth / 2
                          : 3 * (pw / 4) - roundHalfEven(540 * r) - textWidth / 2;
        break;
    case PrintLayout::Large:
    case PrintLayout::LargeJournal:
        p.x = pw / 2 - 100;
        break;
    case PrintLayout::SmallJournal:
        p.x = roundHalfEven(1872 * r) - textWidth / 2;
        break;
    case PrintLayout::MediumJournal:
        p.x = pw / 5;
        break;
    }
    return p;
}

// Gives the ruled lines beside the picture, or below it for the large journal; plain layouts get a
// default JournalLines. At 600 dpi the lines are 120 pixels apart with a text drop of 40. On a
// printable width of 4800, the small journal starts its lines at 1600 + 200 = 1800 and wraps text
// at 1600.
JournalLines journalLines(PrintLayout layout, const PageMetrics& page, int pictureTop,
                          int pictureHeight) {
    const int dpi = page.dpiY;
    const int pw = page.printableWidth;
    const double r = double(dpi) / TwipsPerInch;
    JournalLines lines;
    lines.spacing = dpi / 5;
    lines.textDrop = dpi / 15;
    lines.baseY = roundHalfEven(pictureTop * r);
    lines.right = pw;
    switch (layout) {
    case PrintLayout::SmallJournal:
        lines.count = 8;
        lines.left = pw / 3 + dpi / 3;
        lines.wrapWidth = pw - 2 * (pw / 3);
        break;
    case PrintLayout::MediumJournal:
        lines.count = 16;
        lines.left = pw / 2;
        lines.wrapWidth = pw / 2;
        break;
    case PrintLayout::LargeJournal:
        // Below the picture; the resolution is added to a twips value here, as always.
        lines.count = 12;
        lines.baseY = roundHalfEven((pictureTop + pictureHeight + dpi / 3) * r) + dpi / 2;
        lines.left = 0;
        lines.wrapWidth = pw;
        break;
    default:
        return {};
    }
    return lines;
}

namespace {

// Breaks one paragraph (no line breaks) into lines.
void wrapParagraph(const QString& paragraph, int maxWidth,
                   const std::function<int(const QString&)>& width, QStringList& out) {
    QString line;
    const auto flush = [&] {
        if (!line.isEmpty())
            out.append(line);
        line.clear();
    };
    // Skipping empty parts turns a run of spaces into a single one.
    for (QString word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (width(joined) <= maxWidth) {
            line = joined;
            continue;
        }
        flush();
        // A word wider than a whole line is cut where it no longer fits; at least one
        // character goes on each line, so this always ends.
        while (width(word) > maxWidth && word.size() > 1) {
            // With 10 pixels a character and room for 35, "abcdefgh" gives the lines "abc" and
            // "def"; "gh" is left over.
            qsizetype n = 1;
            while (n < word.size() && width(word.left(n + 1)) <= maxWidth)
                ++n;
            out.append(word.left(n));
            word = word.mid(n);
        }
        // The word, or what is left of it after cutting, opens the next line, and later words may
        // still join it.
        line = word;
    }
    flush();
}

} // namespace

QStringList wrapText(const QString& text, int maxWidth,
                     const std::function<int(const QString&)>& width) {
    QStringList lines;
    QString normalised = text;
    // The pair must be replaced before the lone carriage return, or each Windows line end would
    // count as two breaks.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    normalised.replace(u'\t', u' ');
    if (normalised.trimmed().isEmpty())
        return lines;
    // Trimming drops blank lines at the start and end of the text; those between paragraphs
    // survive through the size check below.
    for (const QString& paragraph : normalised.trimmed().split(u'\n')) {
        const qsizetype before = lines.size();
        wrapParagraph(paragraph, maxWidth, width, lines);
        if (lines.size() == before)
            lines.append(QString()); // an empty line kept as written
    }
    return lines;
}

TextPosition headerPosition(const PageMetrics& page) {
    return {2 * page.dpiX + 10, 10};
}

TextPosition footerPosition(const PageMetrics& page) {
    return {10, page.printableHeight - 120};
}

// The width is fixed at 720 twips, half an inch, and the height follows the logo's shape: 200 x
// 100 gives 360. A logo without a width keeps a height of 0.
TwipsRect logoRect(const PageMetrics& page, int logoWidth, int logoHeight, int inset) {
    TwipsRect rect{page.offsetLeft + inset, page.offsetTop + inset, 720, 0};
    if (logoWidth > 0)
        rect.height = roundHalfEven(double(logoHeight) / logoWidth * 720);
    return rect;
}

// Fits the picture along its longer side and centres it along the other one. With 6 x 9 inches
// left, a 4000 x 3000 picture becomes 8640 x 6480 twips with its top at (12960 - 6480) / 2 + 1440
// = 4680, while its left stays at 1000.
TwipsRect singleImageRect(const PageMetrics& page, int pixelWidth, int pixelHeight) {
    if (page.dpiX <= 0 || page.dpiY <= 0 || pixelWidth <= 0 || pixelHeight <= 0)
        return {};
    const double w = double(page.pageWidth - 2 * page.offsetLeft) / page.dpiX - 2;
    const double h = double(page.pageHeight - 2 * page.offsetTop) / page.dpiY - 2;
    TwipsRect rect{1000, 1000, roundHalfEven(w * TwipsPerInch), roundHalfEven(h * TwipsPerInch)};
    if (pixelWidth > pixelHeight) {
        rect.height = roundHalfEven(w * TwipsPerInch * pixelHeight / pixelWidth);
        rect.top = (roundHalfEven(h * TwipsPerInch) - rect.height) / 2 + 1440;
    } else {
        rect.width = roundHalfEven(h * TwipsPerInch * pixelWidth / pixelHeight);
        rect.left = (roundHalfEven(w * TwipsPerInch) - rect.width) / 2 + 1440;
    }
    return rect;
}

// For example, 720 twips at 600 dpi are 300 pixels.
int twipsToPixels(int twips, int dpi) {
    return roundHalfEven(double(twips) * dpi / TwipsPerInch);
}

} // namespace slidora
