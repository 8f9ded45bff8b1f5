/*
 * Composes one frame of a show from the slides its timeline state names. The transition decides
 * the opacity, clip or transform on the painter, and each slide is then drawn under that setting
 * in a fixed order: background, picture, caption. Slides that do not pan are placed whole, while
 * panning ones are cropped along their path. Scaled pictures and finished caption bands are kept
 * in two short lists, newest first, so that frames of a still slide repeat little work.
 */
#include "slideshow/render/framerenderer.h"

#include "model/sliderecord.h"
#include "slideshow/text/recordtext.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace slidora {

namespace {

/// Pictures and caption bands kept between frames: the slides of a transition and the next.
constexpr std::size_t KeptPictures = 3;
// The shrinking of a long caption stops here, even if the text still does not fit.
constexpr int MinCaptionPixels = 6;
/// A caption starts no smaller than this, whatever its point size and the frame's height; only
/// a caption that would not fit otherwise is drawn smaller.
constexpr int ReadableCaptionPixels = 12;
// Measuring and drawing share these flags; if they differed, the text could wrap differently from
// the band made for it.
constexpr int CaptionFlags = Qt::AlignHCenter | Qt::TextWordWrap;
/// Caption point sizes are for a frame this high; a smaller frame shrinks them, but never
/// below half.
constexpr int ReferenceHeight = 1080;

QRectF lerp(const QRectF& a, const QRectF& b, double t) {
    return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t,
            a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t};
}

/// The part of `area` a wipe has uncovered at `p` (0..1), its moving edge on whole pixels.
QRect wipedPart(const QRect& area, TransitionKind kind, double p) {
    // QRect::right() is left + width - 1, hence the + 1 below. For a 1920 wide area at 0, a
    // WipeLeft at 0.25 uncovers 480 pixels starting at 1440.
    const int across = int(std::lround(area.width() * p));
    const int down = int(std::lround(area.height() * p));
    switch (kind) {
    case TransitionKind::WipeLeft:
        return {area.right() + 1 - across, area.top(), across, area.height()};
    case TransitionKind::WipeRight: return {area.left(), area.top(), across, area.height()};
    case TransitionKind::WipeUp:
        return {area.left(), area.bottom() + 1 - down, area.width(), down};
    case TransitionKind::WipeDown: return {area.left(), area.top(), area.width(), down};
    default: return area;
    }
}

/// How far the old and the new slide are moved at `p` in a push.
std::pair<QPointF, QPointF> pushOffsets(const QRect& area, TransitionKind kind, double p) {
    // The two offsets differ by exactly one width or height, so the slides stay edge to edge.
    // PushLeft over 100 pixels at 0.3 gives -30 for the old slide and 70 for the new.
    const double w = area.width(), h = area.height();
    switch (kind) {
    case TransitionKind::PushLeft: return {{-w * p, 0}, {w * (1 - p), 0}};
    case TransitionKind::PushRight: return {{w * p, 0}, {-w * (1 - p), 0}};
    case TransitionKind::PushUp: return {{0, -h * p}, {0, h * (1 - p)}};
    case TransitionKind::PushDown: return {{0, h * p}, {0, -h * (1 - p)}};
    default: return {};
    }
}

} // namespace

SlideCaption captionOfRecord(const TSlideRecord& record) {
    SlideCaption caption;
    if (record.ShowText == 0) return caption;
    caption.text = recordText(record.CaptionText.view()).trimmed();
    caption.font = captionFont(recordText(record.TextFontName.view()), record.TextFontSize,
                               record.TextFontStyle);
    caption.colour = captionColour(record.TextFontColor);
    return caption;
}

QSize coverSizeFor(const TimedSlide& slide, QSize frame) {
    if (slide.panZoom.mode == PanZoomMode::Off) return frame;
    // A smaller scale means a deeper zoom. Scales of 1.0 and 0.5 in a 1920x1080 frame ask for
    // 3840x2160, so that the tightest crop still has about a source pixel for each frame pixel.
    // The minimum scale bounds the size of the box.
    const double deepest =
        std::max(MinPanZoomScale, std::min(slide.panZoom.start.scale, slide.panZoom.end.scale));
    return {int(std::ceil(frame.width() / deepest)), int(std::ceil(frame.height() / deepest))};
}

PictureFit pictureFitFor(const TimedSlide& slide) {
    return slide.panZoom.mode == PanZoomMode::Off ? PictureFit::Contain : PictureFit::Cover;
}

QRect FrameRenderer::fittedRect(QSize picture, QSize frame) {
    if (picture.isEmpty() || frame.isEmpty()) return {};
    // Each half is truncated before subtracting: a 51 pixel wide picture in a 100 pixel frame
    // starts at 25, where (100 - 51) / 2 would give 24. A picture equal to the frame in either
    // direction takes the scaling path below.
    if (picture.width() < frame.width() && picture.height() < frame.height())
        return {frame.width() / 2 - picture.width() / 2, frame.height() / 2 - picture.height() / 2,
                picture.width(), picture.height()};
    const QSize size = picture.scaled(frame, Qt::KeepAspectRatio);
    return {(frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2, size.width(),
            size.height()};
}

// Works in pixels of the whole picture. For 4000x3000 in a 1920x1080 frame the largest crop is
// 4000x2250; at scale 0.5 it becomes 2000x1125, and centred on 0.5, 0.5 it starts at 1000, 937.5.
QRectF FrameRenderer::cropRect(const PanZoomFrame& frame, QSize picture, QSize frameSize) {
    if (picture.isEmpty() || frameSize.isEmpty()) return {};
    const PanZoomFrame f = clampedFrame(frame);
    const double pw = picture.width(), ph = picture.height();
    const double shape = double(frameSize.width()) / frameSize.height();
    // The largest crop of the frame's shape the picture holds, then its share.
    double w = pw, h = pw / shape;
    if (h > ph) {
        h = ph;
        w = ph * shape;
    }
    w *= f.scale;
    h *= f.scale;
    // A centre near an edge slides the crop back inside the picture. std::clamp needs an upper
    // bound not below the lower one, so the scale must not exceed 1 here.
    const double left = std::clamp(f.centreX * pw - w / 2, 0.0, pw - w);
    const double top = std::clamp(f.centreY * ph - h / 2, 0.0, ph - h);
    return {left, top, w, h};
}

// An 18 point font gives 24 pixels at height 1080 and 16 at 720; heights under 540 count as 540. A
// font set in pixels reports no point size and is taken as 8 points.
int FrameRenderer::captionPixelSize(const QFont& font, int frameHeight) {
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 8.0;
    const double scale = double(std::max(frameHeight, ReferenceHeight / 2)) / ReferenceHeight;
    return std::max(ReadableCaptionPixels, int(std::lround(points * 96.0 / 72.0 * scale)));
}

// Bands are matched by slide, frame size and text, not by font or colour, so a caption restyled
// with the same text may need this call to show its new look.
void FrameRenderer::clearCache() {
    mFitted.clear();
    mBands.clear();
}

QImage FrameRenderer::render(const Timeline& timeline, std::int64_t tMs, QSize size,
                             SlideSource& slides, const RenderStyle& style) {
    QImage frame(size, QImage::Format_RGB32);
    // An empty size or a failed allocation gives a null image, which a painter cannot draw on; the
    // caller gets it back as it is.
    if (frame.isNull()) return frame;
    QPainter painter(&frame);
    draw(painter, frame.rect(), timeline, timeline.stateAt(tMs), slides, style);
    return frame;
}

void FrameRenderer::draw(QPainter& painter, const QRect& area, const Timeline& timeline,
                         const FrameState& state, SlideSource& slides, const RenderStyle& style) {
    painter.save();
    const Layer in{state.incoming.slide, state.incoming.panProgress};
    const Layer out{state.outgoing.slide, state.outgoing.panProgress};
    const double p = Timeline::ease(state.progress);
    // Outside a transition only the incoming slide is drawn, whatever kind the state carries.
    const TransitionKind kind = state.inTransition() ? state.transition : TransitionKind::Cut;
    switch (kind) {
    case TransitionKind::Crossfade:
        drawSlide(painter, area, timeline, out, slides, style);
        // The opacity stays set for all of the incoming slide, its background and caption
        // included, until the restore at the end.
        painter.setOpacity(p);
        drawSlide(painter, area, timeline, in, slides, style);
        break;
    case TransitionKind::FadeThroughBlack:
    case TransitionKind::FadeThroughWhite: {
        const QColor through = kind == TransitionKind::FadeThroughBlack ? Qt::black : Qt::white;
        // The slides swap at 0.5, exactly when the colour is opaque, so the change is not seen.
        // The colour's opacity is 0.5 at 0.25, 1 at 0.5 and 0.5 again at 0.75.
        drawSlide(painter, area, timeline, p < 0.5 ? out : in, slides, style);
        painter.setOpacity(p < 0.5 ? 2 * p : 2 * (1 - p));
        painter.fillRect(area, through);
        break;
    }
    case TransitionKind::WipeLeft:
    case TransitionKind::WipeRight:
    case TransitionKind::WipeUp:
    case TransitionKind::WipeDown:
        drawSlide(painter, area, timeline, out, slides, style);
        painter.setClipRect(wipedPart(area, kind, p));
        drawSlide(painter, area, timeline, in, slides, style);
        break;
    case TransitionKind::PushLeft:
    case TransitionKind::PushRight:
    case TransitionKind::PushUp:
    case TransitionKind::PushDown: {
        const auto [outShift, inShift] = pushOffsets(area, kind, p);
        // Set before the translation, so the clip stays on the frame while the slides move beneath
        // it.
        painter.setClipRect(area);
        painter.translate(outShift);
        drawSlide(painter, area, timeline, out, slides, style);
        // Translations add up, so the old slide's shift is taken off again to leave the new slide
        // at its own offset.
        painter.translate(inShift - outShift);
        drawSlide(painter, area, timeline, in, slides, style);
        break;
    }
    case TransitionKind::Iris: {
        drawSlide(painter, area, timeline, out, slides, style);
        // Half the diagonal at full progress, so the circle then reaches the corners: about 1101
        // pixels for 1920x1080.
        const double radius = p * std::hypot(area.width(), area.height()) / 2.0;
        QPainterPath circle;
        circle.addEllipse(QRectF(area).center(), radius, radius);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(circle);
        drawSlide(painter, area, timeline, in, slides, style);
        break;
    }
    case TransitionKind::Zoom: {
        drawSlide(painter, area, timeline, out, slides, style);
        const QPointF centre = QRectF(area).center();
        painter.translate(centre);
        // The floor keeps the transform invertible at progress 0, where a scale of zero would not
        // be.
        painter.scale(std::max(p, 0.001), std::max(p, 0.001));
        painter.translate(-centre);
        drawSlide(painter, area, timeline, in, slides, style);
        break;
    }
    case TransitionKind::Cut:
    // A kind still Random at this point is drawn as a cut.
    case TransitionKind::Random:
        drawSlide(painter, area, timeline, in, slides, style);
        break;
    }
    painter.restore();
}

void FrameRenderer::drawSlide(QPainter& painter, const QRect& area, const Timeline& timeline,
                              const Layer& layer, SlideSource& slides, const RenderStyle& style) {
    // A slide number of -1, or one past the end, stands for no slide: the layer is plain
    // background, without picture or caption.
    if (layer.slide < 0 || layer.slide >= timeline.slideCount()) {
        painter.fillRect(area, style.background);
        return;
    }
    const TimedSlide& timed = timeline.slide(layer.slide);
    const SlidePicture picture =
        slides.picture(layer.slide, coverSizeFor(timed, area.size()), pictureFitFor(timed));
    const bool drawn = !picture.image.isNull() && !picture.fullSize.isEmpty();
    // The background only where the picture does not lie, so that a slide drawn at an
    // opacity (a crossfade) is one layer: the slide under it shows through evenly.
    QRegion background(area);
    if (drawn && timed.panZoom.mode == PanZoomMode::Off)
        background -= fittedRect(picture.fullSize, area.size()).translated(area.topLeft());
    else if (drawn)
        background = QRegion();
    // The rectangles of a QRegion do not overlap, so at partial opacity no pixel is blended with
    // the background twice.
    for (const QRect& part : background) painter.fillRect(part, style.background);
    if (drawn) {
        painter.save();
        // Intersecting keeps the clip of a running wipe, push or iris; replacing it would let the
        // slide spill over the other one. The restore also undoes the smoothing hint set while
        // drawing a panning picture.
        painter.setClipRect(area, Qt::IntersectClip);
        drawPicture(painter, area, layer.slide, timed, layer.panProgress, picture);
        painter.restore();
    }
    if (style.captionBand) drawCaption(painter, area, layer.slide, slides);
}

void FrameRenderer::drawPicture(QPainter& painter, const QRect& area, int slide,
                                const TimedSlide& timed, double panProgress,
                                const SlidePicture& picture) {
    if (timed.panZoom.mode == PanZoomMode::Off) {
        const QRect target = fittedRect(picture.fullSize, area.size()).translated(area.topLeft());
        // A source that delivers exactly the fitted size skips both the scaling and the cache.
        if (picture.image.size() == target.size())
            painter.drawImage(target.topLeft(), picture.image);
        else
            painter.drawImage(target.topLeft(), fittedImage(slide, picture, target.size()));
        return;
    }
    const QRectF start = cropRect(timed.panZoom.start, picture.fullSize, area.size());
    const QRectF end = cropRect(timed.panZoom.end, picture.fullSize, area.size());
    const QRectF crop = lerp(start, end, Timeline::ease(panProgress));
    // The crop is in whole-picture pixels but the image may be reduced, so it is scaled to match:
    // with a 4000 wide picture held as 2000, a crop starting at 1000 reads from 500.
    const double sx = double(picture.image.width()) / picture.fullSize.width();
    const double sy = double(picture.image.height()) / picture.fullSize.height();
    const QRectF source(crop.x() * sx, crop.y() * sy, crop.width() * sx, crop.height() * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(area), picture.image, source);
}

const QImage& FrameRenderer::fittedImage(int slide, const SlidePicture& picture, QSize size) {
    // The cache key changes with the pixel data, so a new image handed over for the same slide is
    // scaled afresh instead of matching the old entry.
    const qint64 source = picture.image.cacheKey();
    for (auto it = mFitted.begin(); it != mFitted.end(); ++it) {
        if (it->slide == slide && it->source == source && it->image.size() == size) {
            mFitted.splice(mFitted.begin(), mFitted, it);
            return mFitted.front().image;
        }
    }
    mFitted.push_front({slide, source,
                        picture.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)});
    // The new entry is at the front and the drop is at the back, so the returned reference stays
    // valid, but only until later calls push it out or the cache is cleared.
    if (mFitted.size() > KeptPictures) mFitted.pop_back();
    return mFitted.front().image;
}

FrameRenderer::CaptionLayout FrameRenderer::layoutCaption(const SlideCaption& caption, QSize frame) {
    CaptionLayout layout;
    if (caption.text.isEmpty() || frame.isEmpty()) return layout;
    // A 1920 wide frame gets margins of 48 and a text width of 1824; narrow frames keep at least 8
    // a side.
    const int margin = std::max(8, frame.width() / 40);
    const int width = std::max(1, frame.width() - 2 * margin);
    layout.font = caption.font;
    int pixels = captionPixelSize(caption.font, frame.height());
    // Wrapped at word boundaries, and made smaller until the whole caption fits (also a word
    // wider than the frame): never cut.
    for (;;) {
        layout.font.setPixelSize(pixels);
        // The very tall rectangle leaves the height open, so the result measures the full wrapped
        // text.
        const QRect text = QFontMetrics(layout.font).boundingRect(QRect(0, 0, width, 1 << 20),
                                                                  CaptionFlags, caption.text);
        const int pad = std::max(4, pixels / 3);
        const int bandHeight = text.height() + 2 * pad;
        const bool fits = bandHeight <= frame.height() * MaxBandShare && text.width() <= width;
        // The loop ends because integer division lowers the size in each round: 24, 21, 18, 16 and
        // so on down to 6, which is accepted whether or not it fits.
        if (fits || pixels <= MinCaptionPixels) {
            layout.band = QRect(0, frame.height() - bandHeight, frame.width(), bandHeight);
            layout.text = QRect(margin, layout.band.top() + pad, width, text.height());
            return layout;
        }
        pixels = std::max(MinCaptionPixels, pixels * 9 / 10);
    }
}

FrameRenderer::Band FrameRenderer::makeBand(int slide, const SlideCaption& caption,
                                            QSize frame) const {
    const CaptionLayout layout = layoutCaption(caption, frame);
    QImage band(layout.band.size(), QImage::Format_ARGB32_Premultiplied);
    // Dark text on a light band, light text on a dark one.
    band.fill(qGray(caption.colour.rgb()) < 128 ? QColor(255, 255, 255, 176) : QColor(0, 0, 0, 160));
    QPainter painter(&band);
    painter.setFont(layout.font);
    painter.setPen(caption.colour);
    // The layout is in frame coordinates while the band image starts at its own top, so the text
    // is moved up by the band's position.
    painter.drawText(layout.text.translated(0, -layout.band.top()), CaptionFlags, caption.text);
    // The painter must let go of the image before it is moved into the result.
    painter.end();
    return {slide, frame, caption.text, std::move(band), layout.band.topLeft()};
}

void FrameRenderer::drawCaption(QPainter& painter, const QRect& area, int slide,
                                SlideSource& slides) {
    const SlideCaption caption = slides.caption(slide);
    if (caption.text.isEmpty() || area.isEmpty()) return;
    // Building a band means measuring and drawing text, perhaps several times over, so later
    // frames of the slide reuse the finished image. The painter's opacity, clip and transform
    // still apply when it is drawn, which is how a caption moves and fades with its slide.
    auto it = std::find_if(mBands.begin(), mBands.end(), [&](const Band& b) {
        return b.slide == slide && b.size == area.size() && b.text == caption.text;
    });
    if (it == mBands.end()) {
        mBands.push_front(makeBand(slide, caption, area.size()));
        if (mBands.size() > KeptPictures) mBands.pop_back();
        it = mBands.begin();
    }
    painter.drawImage(area.topLeft() + it->offset, it->image);
}

} // namespace slidora
