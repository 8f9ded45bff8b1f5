#pragma once
// A page output that remembers what was drawn on each page (pictures, text, lines) instead of
// printing it, on a device with the resolution and page size a test chooses. Text is kept with
// the top of its line, as the printed pages place it.

#include "editor/printing/sheetprinter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <memory>
#include <vector>

namespace slidora::test {

struct DrawnPage {
    struct Picture {
        QRect rect;
        QSize pixels;
    };
    struct Text {
        QString text;
        QPointF baseline;
    };
    std::vector<Picture> pictures;
    std::vector<Text> texts;
    std::vector<QLineF> lines;

    /// The text items whose text contains `part`.
    std::vector<Text> textsWith(const QString& part) const {
        std::vector<Text> found;
        for (const Text& t : texts)
            if (t.text.contains(part))
                found.push_back(t);
        return found;
    }
};

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    DrawnPage* page = nullptr;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF&) override {
        page->pictures.push_back({r.toRect(), pm.size()});
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF&,
                   Qt::ImageConversionFlags) override {
        page->pictures.push_back({r.toRect(), image.size()});
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        page->texts.push_back({item.text(), p});
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            page->lines.push_back(lines[i]);
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i)
            page->lines.push_back(QLineF(lines[i]));
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(const PageMetrics& page) : mPage(page) {}
    RecordingEngine engine;
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return mPage.printableWidth;
        case PdmHeight:
            return mPage.printableHeight;
        case PdmWidthMM:
            return int(mPage.printableWidth * 25.4 / mPage.dpiX);
        case PdmHeightMM:
            return int(mPage.printableHeight * 25.4 / mPage.dpiY);
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return mPage.dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return mPage.dpiY;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    PageMetrics mPage;
};

class RecordingOutput : public PageOutput {
public:
    explicit RecordingOutput(const PageMetrics& page) : mPage(page), mDevice(page) {}

    std::vector<DrawnPage> pages;
    int failAtPage = -1; ///< beginPage refuses this page (0-based)
    bool finished = false;

    PageMetrics metrics() const override { return mPage; }
    QPainter* beginPage() override {
        if (int(pages.size()) == failAtPage)
            return nullptr;
        pages.emplace_back();
        mDevice.engine.page = &pages.back();
        if (!mPainter.begin(&mDevice))
            return nullptr;
        preparePrintPainter(mPainter);
        return &mPainter;
    }
    bool endPage() override { return mPainter.end(); }
    bool finish() override {
        finished = true;
        return true;
    }

    /// Ascent of the print font on this device, to turn a baseline into the text's top.
    int ascent() const { return QFontMetrics(printFont(), &mDevice).ascent(); }
    int textWidth(const QString& text) const {
        return QFontMetrics(printFont(), &mDevice).horizontalAdvance(text);
    }

private:
    PageMetrics mPage;
    RecordingDevice mDevice;
    QPainter mPainter;
};

/// Letter at 300 dpi with a quarter inch unprintable on the left and a sixth at the top.
inline PageMetrics letter300() {
    return {2550, 3300, 75, 50, 2400, 3200, 300, 300};
}

} // namespace slidora::test
