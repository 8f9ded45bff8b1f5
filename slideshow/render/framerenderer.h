#pragma once
// The one frame renderer: the frame of a show at any moment, at any size. The editor's viewer
// and the stand-alone player draw their moving frames with it, and the exports (and
// `slidora-cli frame`) write its frames; so a transition looks the same everywhere.
//
// A frame shows the slide due at that moment: its picture fitted as the viewer always fitted
// it (a picture strictly smaller than the frame at its own size, centred; any other scaled to
// fit, centred) or, with pan-and-zoom, the crop of the screen's shape its path has reached;
// and its caption, wrapped on a translucent band over the lower part of the picture, never
// cut. While a slide's transition runs, the slide before is drawn under or beside it.
//
// Pictures come from a SlideSource, which decodes (or has read ahead) each slide's picture at
// about the size asked for; the renderer only scales, crops and composes. Everything here is
// QImage and QPainter: no widgets, any thread (one renderer per thread).

#include "slideshow/timeline/timeline.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <list>

class QPainter;

namespace slidora {

struct TSlideRecord;

/// A slide's picture as a source hands it over.
struct SlidePicture {
    QImage image;   ///< null: a blank slide, or a picture that cannot be read (nothing drawn)
    QSize fullSize; ///< the size of the whole picture; `image` may be reduced from it
};

/// A slide's caption; an empty text draws none.
struct SlideCaption {
    QString text;
    QFont font;   ///< its point size is for a frame 1080 pixels high (see captionPixelSize)
    QColor colour = Qt::black;
};

/// The caption of a slide record as shown: only when its show-text flag is set, trimmed, in
/// the record's font and colour.
SlideCaption captionOfRecord(const TSlideRecord& record);

/// How the renderer will draw a picture it asks for.
enum class PictureFit {
    Contain, ///< fitted into the box (fittedRect): best handed over at exactly that size
    Cover,   ///< cropped from: it must cover the box, proportions kept
};

class SlideSource {
public:
    virtual ~SlideSource() = default;
    /// Slide `index`'s picture for drawing with `fit` in `box`: for Contain at best exactly
    /// the fitted size (a picture smaller than the box whole), for Cover reduced no further
    /// than to cover the box. Any other size is scaled by the renderer. Called for the slides
    /// of every frame, so a source keeps what it decoded.
    virtual SlidePicture picture(int index, QSize box, PictureFit fit) = 0;
    virtual SlideCaption caption(int index) { Q_UNUSED(index); return {}; }
};

struct RenderStyle {
    QColor background = Qt::black;
    /// Captions on a band over the picture (fullscreen, exports); off where the window shows
    /// the caption in its own box.
    bool captionBand = true;
};

class FrameRenderer {
public:
    /// The frame of `state` drawn on `painter` over `area`. `timeline` must describe the
    /// slides `state` names.
    void draw(QPainter& painter, const QRect& area, const Timeline& timeline,
              const FrameState& state, SlideSource& slides, const RenderStyle& style = {});
    /// The frame at `tMs` of `timeline`, `size` pixels (RGB32).
    QImage render(const Timeline& timeline, std::int64_t tMs, QSize size, SlideSource& slides,
                  const RenderStyle& style = {});

    /// Where a picture of `picture` pixels goes in a frame of `frame` pixels when it does not
    /// pan: strictly smaller in both directions at its own size, centred (halves truncated);
    /// otherwise scaled to fit, centred.
    static QRect fittedRect(QSize picture, QSize frame);
    /// The crop of `picture` that `frame` describes for a frame of `frameSize` pixels.
    static QRectF cropRect(const PanZoomFrame& frame, QSize picture, QSize frameSize);
    /// The caption's pixel size in a frame `frameHeight` pixels high.
    static int captionPixelSize(const QFont& font, int frameHeight);

    /// Where a caption goes in a frame: the band across the bottom and the wrapped text in it
    /// (in frame coordinates), in `font`, made smaller than its own size only when the whole
    /// text would not fit in MaxBandShare of the frame otherwise.
    struct CaptionLayout {
        QFont font;
        QRect band;
        QRect text;
    };
    static constexpr double MaxBandShare = 0.6;
    static CaptionLayout layoutCaption(const SlideCaption& caption, QSize frame);

    /// Drops every picture kept for drawing (the show or the frame size changed).
    void clearCache();

private:
    struct Layer {
        int slide = -1;
        double panProgress = 0.0;
    };
    void drawSlide(QPainter& painter, const QRect& area, const Timeline& timeline,
                   const Layer& layer, SlideSource& slides, const RenderStyle& style);
    void drawPicture(QPainter& painter, const QRect& area, int slide, const TimedSlide& timed,
                     double panProgress, const SlidePicture& picture);
    const QImage& fittedImage(int slide, const SlidePicture& picture, QSize size);
    void drawCaption(QPainter& painter, const QRect& area, int slide, SlideSource& slides);

    struct Fitted {
        int slide;
        qint64 source;
        QImage image;
    };
    std::list<Fitted> mFitted; ///< pictures scaled to their fitted size, latest first
    struct Band {
        int slide;
        QSize size;
        QString text;
        QImage image;
        QPoint offset;
    };
    Band makeBand(int slide, const SlideCaption& caption, QSize frame) const;
    std::list<Band> mBands;
};

/// The box a slide's picture is asked for to be drawn in a frame of `frame` pixels: the frame
/// itself (Contain), or for a pan-and-zoom the frame enlarged by its deepest zoom (Cover).
QSize coverSizeFor(const TimedSlide& slide, QSize frame);
PictureFit pictureFitFor(const TimedSlide& slide);

} // namespace slidora
