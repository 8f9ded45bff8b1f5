#pragma once
// Prints a show as contact sheets, or one image on one page, onto any paged output: a printer
// with one job per page, or a PDF file holding every page. Shared by the editor's print
// commands and slidora-cli; needs a QGuiApplication (fonts) but no widgets.
//
// Errors as data: the functions return a PrintReport and never throw or show anything.
// Threads: call from the thread that owns the output; pictures are decoded on worker threads
// ahead of the page being drawn (see PictureQueue).

#include "editor/printing/picturequeue.h"
#include "editor/printing/printlayout.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class QPainter;
class QPdfWriter;

namespace slidora {

struct TSlideRecord;

/// What a slide gives to a printed sheet.
struct PrintSlide {
    QString imagePath; ///< as stored in the slide ("BLANK" for a blank slide)
    QString caption;   ///< printed as the comment in the journal layouts
};
std::vector<PrintSlide> printSlidesOf(std::span<const TSlideRecord> records);

struct SheetOptions {
    PrintLayout layout = PrintLayout::Small;
    bool comments = false; ///< journal layouts only
    bool frameNumbers = false;
    bool header = false;
    bool footer = false;
    QString footerText;
    QString showName;    ///< the show document's name, for the header
    QDateTime printedAt; ///< for the header; now when invalid
};

/// The header line: "<short date> <long time> - Filename: <show name>".
QString sheetHeaderText(const QDateTime& when, const QString& showName);

/// Text on printed pages: "arial", 8 points, regular. Fontconfig maps the family to a face
/// with Arial's metrics (Liberation Sans) where Arial itself is missing.
QFont printFont();

/// The program's logo, 135 × 120 pixels, drawn in the top-left corner of every printed page.
QImage printLogo();

/// Sets the font, pen and smoothing every printed page starts with.
void preparePrintPainter(QPainter& painter);

/// Page metrics of a page layout printed at dpiX × dpiY.
PageMetrics pageMetricsOf(const QPageLayout& layout, int dpiX, int dpiY);

/// Where printed pages go. beginPage() hands out a painter whose origin is the top-left corner
/// of the printable area, or null when the page cannot be started; endPage() closes it.
class PageOutput {
public:
    virtual ~PageOutput() = default;
    virtual PageMetrics metrics() const = 0;
    virtual QPainter* beginPage() = 0;
    /// False when the page (or, for a job per page, the job) could not be completed.
    virtual bool endPage() = 0;
    /// Completes the output after the last page; false when it could not be written.
    virtual bool finish() = 0;
};

/// Every page into one PDF file.
class PdfPageOutput : public PageOutput {
public:
    /// `margins` in millimetres stand for the unprintable edges of a printer.
    PdfPageOutput(const QString& fileName, const QPageSize& pageSize, int dpi,
                  const QMarginsF& margins = {});
    ~PdfPageOutput() override;
    PageMetrics metrics() const override;
    QPainter* beginPage() override;
    bool endPage() override;
    bool finish() override;

private:
    std::unique_ptr<QPdfWriter> mWriter;
    std::unique_ptr<QPainter> mPainter;
    bool mStarted = false;
    bool mFailed = false;
};

struct PrintReport {
    int pages = 0;          ///< pages completed
    int pictures = 0;       ///< pictures drawn
    QStringList unreadable; ///< "<path>: <why>" for each picture that could not be loaded
    QString error;          ///< why printing stopped; empty when every page was printed
    bool ok() const { return error.isEmpty(); }
};

/// Prints `slides` as contact sheets. A picture that cannot be loaded (or a blank slide)
/// leaves its cell empty and takes no frame number. An empty show prints nothing.
/// `lookAhead` bounds the pictures decoded ahead (0: one per core plus one).
PrintReport printContactSheets(std::span<const PrintSlide> slides, const SheetOptions& options,
                               PageOutput& output, const QImage& logo, int lookAhead = 0);

/// Prints one image on one page with the logo. Nothing is printed when the picture cannot be
/// loaded (the report's error says why).
PrintReport printSingleImage(const QString& imagePath, PageOutput& output, const QImage& logo);

/// Pictures are prepared at the printer's resolution up to this many pixels per inch: more
/// detail than this no printer shows in a photograph, and every further pixel costs decoding
/// time and PDF size. The page itself keeps the printer's resolution.
constexpr int MaxPicturePixelsPerInch = 300;
int picturePixelsPerInch(int printerDpi);

/// Loads `path` decoded just large enough to cover coverWidthPixels × coverHeightPixels and
/// shrinks it to the pixels it will cover at ppiX × ppiY pixels per inch (thread-safe). `fit`
/// turns the picture's full pixel size into the size it is drawn at (twips). A blank slide
/// ("BLANK" or an empty path) gives a picture that is not ok with no error.
PreparedPicture preparePrintPicture(const QString& path, int coverWidthPixels,
                                    int coverHeightPixels,
                                    const std::function<PictureSize(int, int)>& fit, int ppiX,
                                    int ppiY);

} // namespace slidora
