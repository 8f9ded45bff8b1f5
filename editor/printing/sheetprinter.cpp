/*
 * Prints slides as contact sheets, or one image on a page of its own, through a PageOutput. A job
 * reads the output's metrics first, derives the geometry from them, then calls beginPage() and
 * endPage() around each page and finish() once at the end; the first failure stops it and is
 * described in the PrintReport. For contact sheets a PictureQueue prepares pictures by slide index
 * while SheetPageDrawer takes them one by one in the same order. PdfPageOutput carries out these
 * page calls with a QPdfWriter and a single QPainter that stays active across pages.
 */
#include "editor/printing/sheetprinter.h"

#include "slideshow/text/recordtext.h"
#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/scale.h"
#include "model/sliderecord.h"

#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace slidora {

namespace {

constexpr auto LogoResource = ":/printing/logo.png";

// Hands the decoded pixels to a QImage without copying them; the image frees them.
QImage toQImage(imaging::Image&& pixels) {
    if (pixels.isNull())
        return {};
    // Pixels carry alpha in the top byte, so a picture is opaque when that byte is 0xFF
    // throughout.
    const bool opaque = std::all_of(pixels.pixels.begin(), pixels.pixels.end(),
                                    [](std::uint32_t p) { return (p >> 24) == 0xFF; });
    // The QImage does not own the buffer it is given. The heap-allocated holder keeps the pixels
    // alive until the last QImage sharing them is gone, when the cleanup function deletes it.
    auto* holder = new imaging::Image(std::move(pixels));
    // An opaque picture says so, so that a PDF stores it without a soft mask.
    return QImage(
        reinterpret_cast<uchar*>(holder->pixels.data()), holder->width, holder->height,
        qsizetype(holder->width) * 4, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32,
        [](void* p) { delete static_cast<imaging::Image*>(p); }, holder);
}

// Horizontal values use dpiX and vertical ones dpiY, so shapes stay true on a printer whose two
// resolutions differ. At 600 dots per inch, 720 twips become 300 pixels.
QRect pixelRect(int leftTwips, int topTwips, int widthTwips, int heightTwips,
                const PageMetrics& page) {
    return {twipsToPixels(leftTwips, page.dpiX), twipsToPixels(topTwips, page.dpiY),
            twipsToPixels(widthTwips, page.dpiX), twipsToPixels(heightTwips, page.dpiY)};
}

// Positions on the page name the top-left corner of the text, not its baseline.
void drawTextAt(QPainter& painter, const TextPosition& at, const QString& text) {
    // QPainter takes the point as the start of the baseline, so the font's ascent is added to y.
    painter.drawText(QPoint(at.x, at.y + painter.fontMetrics().ascent()), text);
}

void drawLogo(QPainter& painter, const PageMetrics& page, const QImage& logo, int inset) {
    if (logo.isNull())
        return;
    const TwipsRect r = logoRect(page, logo.width(), logo.height(), inset);
    painter.drawImage(pixelRect(r.left, r.top, r.width, r.height, page), logo);
}

// Holds the geometry of one job, worked out once in the constructor. drawPage() has to be called
// for pages 0, 1, 2 and so on without gaps, because the queue is asked for the next picture and
// not for a particular slide.
class SheetPageDrawer {
public:
    SheetPageDrawer(std::span<const PrintSlide> slides, const SheetOptions& options,
                    const PageMetrics& page)
        : mSlides(slides), mOptions(options), mPage(page), mArea(sheetWorkingArea(page)),
          mGrid(layoutGrid(options.layout, mArea)) {}

    const LayoutGrid& grid() const { return mGrid; }
    // Also handed to the picture preparation, so pixels are scaled for the same size that
    // drawCell() later draws.
    PictureSize fit(int w, int h) const {
        return fitPictureInCell(w, h, mGrid.cellWidth, mGrid.cellHeight);
    }

    void drawPage(QPainter& painter, int pageIndex, PictureQueue& queue, const QImage& logo,
                  PrintReport& report) const {
        int frame = 0; // frame numbers restart on every page
        for (const SheetCell& cell : sheetCells(mGrid, pageIndex)) {
            // On a last page that is not full the remaining cells point past the show. Cells come
            // in slide order, so the first such cell ends the loop.
            if (cell.slide >= int(mSlides.size()))
                break;
            const PrintSlide& slide = mSlides[std::size_t(cell.slide)];
            // Taken before the result is looked at: a failed picture must use up its turn too, or
            // the following pictures would land in the wrong cells.
            const PreparedPicture picture = queue.takeNext();
            if (!picture.ok) {
                // An empty error marks a blank slide, which is passed over without being reported.
                if (!picture.error.isEmpty())
                    report.unreadable.append(slide.imagePath + QStringLiteral(": ") +
                                             picture.error);
                continue; // the cell stays empty and takes no frame number
            }
            ++frame;
            ++report.pictures;
            drawCell(painter, cell, slide, picture, frame);
        }
        // Drawn even when none of the page's cells received a picture.
        drawPageTexts(painter);
        drawLogo(painter, mPage, logo, 0);
    }

private:
    void drawCell(QPainter& painter, const SheetCell& cell, const PrintSlide& slide,
                  const PreparedPicture& picture, int frame) const {
        const PrintLayout layout = mOptions.layout;
        // Fitted from the full size of the original, not from picture.image, which may hold fewer
        // pixels. drawImage() stretches those pixels over the resulting rectangle.
        const PictureSize size = fit(picture.fullWidth, picture.fullHeight);
        const int left = pictureLeft(layout, mGrid, mArea, cell.left, size.width);
        painter.drawImage(pixelRect(left, cell.top, size.width, size.height, mPage), picture.image);

        const QString label = sheetLabel(slide.imagePath, mOptions.frameNumbers, frame);
        // Measured with the painter's own font, so the width is in printer pixels as
        // labelPosition() expects.
        const int textWidth = painter.fontMetrics().horizontalAdvance(label);
        drawTextAt(painter,
                   labelPosition(layout, mPage, mArea, left, cell.column, cell.top, size.height,
                                 textWidth),
                   label);
        if (!isJournal(layout))
            return;

        const JournalLines lines = journalLines(layout, mPage, cell.top, size.height);
        for (int k = 1; k <= lines.count; ++k)
            painter.drawLine(lines.left, lines.lineY(k), lines.right, lines.lineY(k));
        if (!mOptions.comments)
            return;
        const QFontMetrics metrics = painter.fontMetrics();
        const QStringList comment =
            wrapText(slide.caption.trimmed(), lines.wrapWidth,
                     [&metrics](const QString& text) { return metrics.horizontalAdvance(text); });
        for (int k = 0; k < comment.size(); ++k)
            drawTextAt(painter, {lines.left, lines.commentY(k)}, comment[k]);
    }

    void drawPageTexts(QPainter& painter) const {
        if (mOptions.header) {
            // Without a valid printedAt the clock is read anew for each page, so a caller that
            // wants one time throughout the job has to set it.
            const QDateTime when =
                mOptions.printedAt.isValid() ? mOptions.printedAt : QDateTime::currentDateTime();
            drawTextAt(painter, headerPosition(mPage), sheetHeaderText(when, mOptions.showName));
        }
        if (mOptions.footer)
            drawTextAt(painter, footerPosition(mPage), mOptions.footerText);
    }

    // The slides and options are referred to, not copied, and must outlive the drawer. mPage,
    // mArea and mGrid are initialised in the order declared here, and mGrid is computed from
    // mArea, so mArea must stay ahead of it.
    std::span<const PrintSlide> mSlides;
    const SheetOptions& mOptions;
    PageMetrics mPage;
    WorkingArea mArea;
    LayoutGrid mGrid;
};

} // namespace

// Keeps one entry per record, in order. Cells and the picture queue address slides by this
// position, so leaving out blank records would renumber the rest.
std::vector<PrintSlide> printSlidesOf(std::span<const TSlideRecord> records) {
    std::vector<PrintSlide> slides;
    slides.reserve(records.size());
    for (const TSlideRecord& r : records)
        slides.push_back({recordText(r.ImageFile.view()), recordText(r.CaptionText.view())});
    return slides;
}

QString sheetHeaderText(const QDateTime& when, const QString& showName) {
    const QLocale locale = QLocale::system();
    // The long time form without its time zone: hours, minutes and seconds.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // A long format such as "h:mm:ss AP t" becomes "h:mm:ss AP " here; the space left at the end
    // is trimmed below.
    timeFormat.remove(u't');
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           when.time().toString(timeFormat.trimmed()) + QStringLiteral(" - Filename: ") + showName;
}

// The size is in points, so it follows the resolution of the device: 8 points at 600 dots per inch
// are about 67 pixels.
QFont printFont() {
    QFont font(QStringLiteral("arial"));
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    return font;
}

// Call it on an active painter at the start of a page, before any text is measured, since labels
// and comments are laid out with the font set here. Smooth transformation matters for pictures
// holding fewer pixels than the area they are stretched over.
void preparePrintPainter(QPainter& painter) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setFont(printFont());
    painter.setPen(QPen(Qt::black, 1));
}

// Loaded at the first call and shared by later ones. If the image cannot be loaded it stays null,
// and drawLogo() then draws nothing.
QImage printLogo() {
    static const QImage logo(QString::fromLatin1(LogoResource));
    return logo;
}

// The paint rectangle lies inside the full page, so its left and top are the offsets of the
// printable area. Letter at 300 dots per inch with half-inch margins gives a page of 2550 × 3300,
// offsets of 150 and a printable area of 2250 × 3000.
PageMetrics pageMetricsOf(const QPageLayout& layout, int dpiX, int dpiY) {
    const QRect full = layout.fullRectPixels(dpiX);
    const QRect paint = layout.paintRectPixels(dpiX);
    PageMetrics m;
    m.pageWidth = full.width();
    m.pageHeight = full.height();
    m.offsetLeft = paint.left();
    m.offsetTop = paint.top();
    m.printableWidth = paint.width();
    m.printableHeight = paint.height();
    m.dpiX = dpiX;
    m.dpiY = dpiY;
    return m;
}

PdfPageOutput::PdfPageOutput(const QString& fileName, const QPageSize& pageSize, int dpi,
                             const QMarginsF& margins)
    : mWriter(std::make_unique<QPdfWriter>(fileName)) {
    mWriter->setResolution(dpi);
    mWriter->setPageLayout(
        QPageLayout(pageSize, QPageLayout::Portrait, margins, QPageLayout::Millimeter));
    mWriter->setCreator(QStringLiteral("Slidora"));
}

PdfPageOutput::~PdfPageOutput() {
    // A job stopped by an error returns without calling finish(), which can leave the painter
    // active. It has to end while the writer it paints on still exists.
    if (mPainter && mPainter->isActive())
        mPainter->end();
}

PageMetrics PdfPageOutput::metrics() const {
    return pageMetricsOf(mWriter->pageLayout(), mWriter->resolution(), mWriter->resolution());
}

QPainter* PdfPageOutput::beginPage() {
    // Failure is permanent: once a page could not be started, later calls return null as well.
    if (mFailed)
        return nullptr;
    // Beginning the painter opens the first page by itself; newPage() is for the pages after it,
    // otherwise the document would start with an empty page.
    if (!mStarted) {
        mPainter = std::make_unique<QPainter>();
        mStarted = true;
        if (!mPainter->begin(mWriter.get()))
            mFailed = true;
    } else if (!mWriter->newPage()) {
        mFailed = true;
    }
    if (mFailed)
        return nullptr;
    preparePrintPainter(*mPainter);
    return mPainter.get();
}

bool PdfPageOutput::endPage() {
    // There is nothing to close here: a page ends when the next one begins or when finish() ends
    // the painter.
    return !mFailed;
}

bool PdfPageOutput::finish() {
    // With no page begun there is nothing to write, which counts as success; after a failure the
    // result is false.
    if (!mStarted || mFailed)
        return !mFailed;
    return mPainter->end();
}

// Above the upper limit pictures are prepared more coarsely than the printer's resolution and
// stretched when drawn. The lower limit keeps the later size calculations from working with zero.
int picturePixelsPerInch(int printerDpi) {
    return std::clamp(printerDpi, 1, MaxPicturePixelsPerInch);
}

// There are three outcomes: ok with an image, not ok with an error text, and not ok with an empty
// error for a blank slide. The callers tell the last two apart by that text. The cover size tells
// the decoder how many pixels are needed, while `fit` turns the original size into the printed
// size in twips.
PreparedPicture preparePrintPicture(const QString& path, int coverWidthPixels,
                                    int coverHeightPixels,
                                    const std::function<PictureSize(int, int)>& fit, int ppiX,
                                    int ppiY) {
    PreparedPicture out;
    // A blank slide has no picture; it is no error either.
    if (path.trimmed().isEmpty() ||
        path.compare(QLatin1String(BlankImage.data(), qsizetype(BlankImage.size())),
                     Qt::CaseInsensitive) == 0)
        return out;
    // The cover size is raised to at least 1 because a very small page can make the caller's value
    // zero or negative.
    imaging::DecodedPicture decoded =
        imaging::decodeImageFile(QFile::encodeName(path).toStdString(),
                                 {std::max(1, coverWidthPixels), std::max(1, coverHeightPixels)});
    if (!decoded.ok()) {
        out.error = QString::fromStdString(decoded.result.error);
        // A failure must not leave the text empty, or it would pass for a blank slide.
        if (out.error.isEmpty())
            out.error = QStringLiteral("the picture could not be read");
        return out;
    }
    out.fullWidth = decoded.fullWidth;
    out.fullHeight = decoded.fullHeight;
    // Uses the original dimensions, so the decoder's choice of size has no influence on the
    // printed size. A result of 5760 × 4320 twips at 300 pixels per inch asks for 1200 × 900
    // pixels.
    const PictureSize size = fit(out.fullWidth, out.fullHeight);
    const int width = std::max(1, twipsToPixels(size.width, ppiX));
    const int height = std::max(1, twipsToPixels(size.height, ppiY));
    imaging::Image pixels = std::move(decoded.result.image);
    // Shrink to the pixels the picture covers on the page, so the page holds no more than the
    // printer can show; a smaller picture is stretched when drawn instead of here.
    if (pixels.width > width && pixels.height > height) {
        imaging::Image scaled = imaging::scaleArea(pixels, width, height);
        // If scaling yields no image, the larger one is kept; it prints at the same size and
        // merely takes more room.
        if (!scaled.isNull())
            pixels = std::move(scaled);
    }
    out.image = toQImage(std::move(pixels));
    out.ok = !out.image.isNull();
    if (!out.ok)
        out.error = QStringLiteral("out of memory");
    return out;
}

// An empty show returns a report with no pages and no error. Later failures leave the counts
// reached so far in the report, so success has to be judged by the error text and not by the page
// count.
PrintReport printContactSheets(std::span<const PrintSlide> slides, const SheetOptions& options,
                               PageOutput& output, const QImage& logo, int lookAhead) {
    PrintReport report;
    if (slides.empty())
        return report;
    const PageMetrics page = output.metrics();
    if (page.dpiX <= 0 || page.dpiY <= 0) {
        report.error = QStringLiteral("the printer reports no resolution");
        return report;
    }
    const SheetPageDrawer drawer(slides, options, page);
    const LayoutGrid& grid = drawer.grid();
    const int ppiX = picturePixelsPerInch(page.dpiX);
    const int ppiY = picturePixelsPerInch(page.dpiY);
    // A fitted picture never exceeds its cell, so pixels enough for the cell are enough for the
    // picture. A cell 2880 twips wide at 300 pixels per inch needs 600.
    const int coverWidth = twipsToPixels(grid.cellWidth, ppiX);
    const int coverHeight = twipsToPixels(grid.cellHeight, ppiY);
    const auto fit = [&drawer](int w, int h) { return drawer.fit(w, h); };

    // The callback refers to the drawer, the fit function and the sizes above. The queue is
    // declared after them and therefore destroyed before them, also on an early return. A
    // lookAhead of zero or less selects the default.
    PictureQueue queue(
        int(slides.size()),
        [&](int index) {
            return preparePrintPicture(slides[std::size_t(index)].imagePath, coverWidth,
                                       coverHeight, fit, ppiX, ppiY);
        },
        lookAhead > 0 ? lookAhead : PictureQueue::defaultLookAhead());

    const int pages = sheetPageCount(options.layout, int(slides.size()));
    for (int p = 0; p < pages; ++p) {
        QPainter* painter = output.beginPage();
        if (!painter) {
            report.error = QStringLiteral("the printer did not accept page %1").arg(p + 1);
            return report;
        }
        drawer.drawPage(*painter, p, queue, logo, report);
        if (!output.endPage()) {
            report.error = QStringLiteral("the printer did not complete page %1").arg(p + 1);
            return report;
        }
        // Counts completed pages, whereas report.pictures has already grown while the page was
        // being drawn.
        ++report.pages;
    }
    if (!output.finish())
        report.error = QStringLiteral("the printed pages could not be written");
    return report;
}

PrintReport printSingleImage(const QString& imagePath, PageOutput& output, const QImage& logo) {
    PrintReport report;
    const PageMetrics page = output.metrics();
    if (page.dpiX <= 0 || page.dpiY <= 0) {
        report.error = QStringLiteral("the printer reports no resolution");
        return report;
    }
    const auto fit = [&page](int w, int h) {
        const TwipsRect r = singleImageRect(page, w, h);
        return PictureSize{r.width, r.height};
    };
    // The picture fills the working width or the working height (the page less two inches
    // each way): a decode covering both is large enough either way.
    const int ppiX = picturePixelsPerInch(page.dpiX);
    const int ppiY = picturePixelsPerInch(page.dpiY);
    // Works out the page less its offsets at the picture resolution, then takes off two inches. A
    // page 5100 pixels wide at 600 dots per inch with an offset of 150 gives, for a ppiX of 300,
    // 4800 × 300 / 600 − 600 = 1800.
    const int coverWidth =
        int(std::lround(double(page.pageWidth - 2 * page.offsetLeft) * ppiX / page.dpiX)) -
        2 * ppiX;
    const int coverHeight =
        int(std::lround(double(page.pageHeight - 2 * page.offsetTop) * ppiY / page.dpiY)) -
        2 * ppiY;
    const PreparedPicture picture =
        preparePrintPicture(imagePath, coverWidth, coverHeight, fit, ppiX, ppiY);
    // Checked before beginPage(), so an unreadable picture starts no page. A blank path, passed
    // over on a contact sheet, is an error here because nothing else would be printed.
    if (!picture.ok) {
        report.error = picture.error.isEmpty() ? QStringLiteral("there is no picture to print")
                                               : picture.error;
        report.unreadable.append(imagePath + QStringLiteral(": ") + report.error);
        return report;
    }
    QPainter* painter = output.beginPage();
    if (!painter) {
        report.error = QStringLiteral("the printer did not accept the page");
        return report;
    }
    // The same function and full size as in `fit`, so the rectangle matches the one the pixels
    // were prepared for.
    const TwipsRect r = singleImageRect(page, picture.fullWidth, picture.fullHeight);
    // Drawn before the picture, which covers the logo wherever the two overlap. The inset of 10
    // twips moves it to the right.
    drawLogo(*painter, page, logo, 10);
    painter->drawImage(pixelRect(r.left, r.top, r.width, r.height, page), picture.image);
    ++report.pictures;
    // A failed endPage() skips finish(). The page is counted after both succeed, so a failed job
    // reports one picture but no page.
    if (!output.endPage() || !output.finish()) {
        report.error = QStringLiteral("the printed page could not be written");
        return report;
    }
    report.pages = 1;
    return report;
}

} // namespace slidora
