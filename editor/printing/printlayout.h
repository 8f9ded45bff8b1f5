#pragma once
// The arithmetic of printed pages: where the contact-sheet layouts put their cells, pictures,
// labels, ruled lines and comments, and where a single printed image goes. No painting and no
// widgets: everything here is numbers in, numbers out, so it is tested against values worked
// out by hand and shared by the editor and the command-line tool.
//
// Units: positions of pictures are in twips (1440 per inch) from the top-left corner of the
// printable area; text and lines are in printer pixels. "/" below is floating-point division,
// "÷" integer division truncating toward zero; every rounding goes to the nearest integer with
// halves to even. Thread-safe (pure functions).

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace slidora {

constexpr int TwipsPerInch = 1440;

/// Rounds to the nearest integer, halves to the even neighbour (2.5 → 2, 3.5 → 4).
int roundHalfEven(double value);

/// What the printer reports of its page, in device pixels and dots per inch.
struct PageMetrics {
    int pageWidth = 0;      ///< physical page width
    int pageHeight = 0;     ///< physical page height
    int offsetLeft = 0;     ///< physical offset of the printable area from the page's left
    int offsetTop = 0;      ///< physical offset of the printable area from the page's top
    int printableWidth = 0; ///< width of the printable area
    int printableHeight = 0;
    int dpiX = 0;
    int dpiY = 0;
};

/// The six contact-sheet layouts: a size, plus three in journal form.
enum class PrintLayout : int {
    Small = 1,
    Medium = 2,
    Large = 3,
    SmallJournal = 4,
    MediumJournal = 5,
    LargeJournal = 6,
};

/// Layout number of a size (1 small, 2 medium, 3 large) in plain or journal form.
PrintLayout printLayoutFor(int size, bool journal);
bool isJournal(PrintLayout layout);

/// The working area of a contact sheet: W and H in inches, Wt and Ht in twips.
struct WorkingArea {
    double width = 0;  ///< W: printable width less one inch
    double height = 0; ///< H: printable height less 2000 twips
    int widthTwips = 0;
    int heightTwips = 0;
};
WorkingArea sheetWorkingArea(const PageMetrics& page);

/// The grid of a layout on a page with the given working area, in twips.
struct LayoutGrid {
    int perPage = 0;
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int firstLeft = 0;
    int firstTop = 1000;
    int columnStep = 0;
    int rowStep = 0;
};
LayoutGrid layoutGrid(PrintLayout layout, const WorkingArea& area);

/// Pages needed for `slideCount` slides (rounded up; none for an empty show).
int sheetPageCount(PrintLayout layout, int slideCount);

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

/// A picture of pixelWidth × pixelHeight fitted into a cell, aspect kept (twips).
PictureSize fitPictureInCell(int pixelWidth, int pixelHeight, int cellWidth, int cellHeight);

/// One cell of a page: where its picture's cell starts (twips), its column, and the slide it
/// shows (0-based position in the show; may be past the last slide on the last page).
struct SheetCell {
    int slide = 0;
    int column = 0;
    int row = 0;
    int top = 0;  ///< twips; the picture's top
    int left = 0; ///< twips; the cell's left
};
/// The cells of page `pageIndex` (0-based) in fill order: row by row, left to right.
std::vector<SheetCell> sheetCells(const LayoutGrid& grid, int pageIndex);

/// Left of a fitted picture of width `pictureWidth` in a cell starting at `cellLeft` (twips).
int pictureLeft(PrintLayout layout, const LayoutGrid& grid, const WorkingArea& area, int cellLeft,
                int pictureWidth);

/// Label text: the file name without its folder ('\' and '/' both separate), in lower case,
/// with "#n - " in front when frame numbers are on.
QString sheetLabel(const QString& imagePath, bool frameNumbers, int frameNumber);

/// Label position in printer pixels; `textWidth` is the label's width in printer pixels.
struct TextPosition {
    int x = 0;
    int y = 0;
    bool operator==(const TextPosition&) const = default;
};
TextPosition labelPosition(PrintLayout layout, const PageMetrics& page, const WorkingArea& area,
                           int pictureLeftTwips, int column, int pictureTop, int pictureHeight,
                           int textWidth);

/// The ruled writing lines of a journal cell, and where its comment lines go (printer pixels).
/// Line k (1-based) lies at y = baseY + spacing × k from x = left to x = right; comment line k
/// (0-based) is written at x = left, y = baseY + spacing × k + textDrop.
struct JournalLines {
    int count = 0; ///< 0 for the plain layouts
    int baseY = 0;
    int spacing = 0;
    int left = 0;
    int right = 0;
    int wrapWidth = 0; ///< the widest a comment line may be
    int textDrop = 0;
    int lineY(int k) const { return baseY + spacing * k; }
    int commentY(int k) const { return baseY + spacing * k + textDrop; }
};
JournalLines journalLines(PrintLayout layout, const PageMetrics& page, int pictureTop,
                          int pictureHeight);

/// Word-wraps `text` into lines no wider than `maxWidth` as measured by `width`. Spaces break
/// lines; line breaks in the text are kept; a word wider than a whole line is cut between
/// characters. An empty or blank text gives no lines.
QStringList wrapText(const QString& text, int maxWidth,
                     const std::function<int(const QString&)>& width);

/// Header and footer positions (printer pixels).
TextPosition headerPosition(const PageMetrics& page);
TextPosition footerPosition(const PageMetrics& page);

/// A rectangle in twips.
struct TwipsRect {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipsRect&) const = default;
};

/// The logo's rectangle: the printer's physical offsets taken as twips (left offset as the
/// top, top offset as the left, plus `inset`), 720 twips wide, height in the logo's aspect.
TwipsRect logoRect(const PageMetrics& page, int logoWidth, int logoHeight, int inset = 0);

/// Where a single printed image of pixelWidth × pixelHeight goes: as large as the page less
/// two inches each way allows, wide pictures across the working width and centred
/// vertically, tall and square ones down the working height and centred horizontally.
TwipsRect singleImageRect(const PageMetrics& page, int pixelWidth, int pixelHeight);

/// Twips to printer pixels at `dpi`.
int twipsToPixels(int twips, int dpi);

} // namespace slidora
