#pragma once
// Transitions and pan-and-zoom as a show holds them: the show's defaults and each slide's own
// choice. They are stored beside the slide records, in the extension block after the last
// record (model/showextension.h); the 824-byte record knows nothing of them. No toolkit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace slidora {

/// How a slide comes in. The numbers are stored in files: never renumber, only add.
/// Directions name the way the moving edge (wipe) or the pictures (push) travel.
enum class TransitionKind : std::uint8_t {
    Cut = 0,              ///< the new slide replaces the old at once (today's and the default)
    Crossfade = 1,
    FadeThroughBlack = 2, ///< the old slide fades to black, the new one fades in from it
    FadeThroughWhite = 3,
    WipeLeft = 4,         ///< the new slide is uncovered by an edge moving from right to left
    WipeRight = 5,
    WipeUp = 6,
    WipeDown = 7,
    PushLeft = 8,         ///< the new slide comes in from the right, pushing the old out left
    PushRight = 9,
    PushUp = 10,
    PushDown = 11,
    Iris = 12,            ///< a circle opening from the centre uncovers the new slide
    Zoom = 13,            ///< the new slide grows from the centre over the old one
    Random = 14,          ///< another of the above per slide, the same each time the show plays
};
constexpr int TransitionKindCount = 15;

/// A transition's time, in milliseconds, is kept within these bounds (the 0.2 to 5 s).
constexpr int MinTransitionMs = 200;
constexpr int MaxTransitionMs = 5000;
constexpr int DefaultTransitionMs = 1000;

int clampTransitionMs(int ms);

/// The transition into a slide.
struct Transition {
    TransitionKind kind = TransitionKind::Cut;
    int durationMs = DefaultTransitionMs;
    bool isCut() const { return kind == TransitionKind::Cut; }
    bool operator==(const Transition&) const = default;
};

/// One end of a pan-and-zoom: a crop of the picture that has the screen's shape. `scale` is
/// its size relative to the largest crop of that shape the picture holds (1 = that crop,
/// 0.5 = half as wide and half as high), and (centreX, centreY) its centre as fractions of
/// the picture's width and height; a crop that would leave the picture is moved back inside.
/// Held this way, one stored frame serves the window, fullscreen and every export size.
struct PanZoomFrame {
    double centreX = 0.5;
    double centreY = 0.5;
    double scale = 1.0;
    bool operator==(const PanZoomFrame&) const = default;
};

constexpr double MinPanZoomScale = 0.1;

/// The frame kept within the picture's fractions and MinPanZoomScale..1 (NaN becomes the
/// default).
PanZoomFrame clampedFrame(PanZoomFrame frame);

enum class PanZoomMode : std::uint8_t {
    Off = 0,    ///< the picture fitted as it always was (the default)
    Auto = 1,   ///< a gentle zoom of about 15 %, its direction varied from slide to slide
    Frames = 2, ///< from the slide's start frame to its end frame
};

struct PanZoom {
    PanZoomMode mode = PanZoomMode::Off;
    PanZoomFrame start; ///< used in Frames mode
    PanZoomFrame end;
    bool operator==(const PanZoom&) const = default;
};

/// The show's settings, used by every slide that has no choice of its own.
struct ShowMotion {
    Transition transition;                  ///< default: a cut
    PanZoomMode panZoom = PanZoomMode::Off; ///< Off or Auto
    bool isDefault() const { return *this == ShowMotion{}; }
    bool operator==(const ShowMotion&) const = default;
};

/// A slide's own choice; what it leaves empty comes from the show.
struct SlideMotion {
    std::optional<Transition> transition;
    std::optional<PanZoom> panZoom;
    bool isDefault() const { return !transition && !panZoom; }
    bool operator==(const SlideMotion&) const = default;
};

/// What a slide does once the show's defaults are applied (Random is still Random here; the
/// timeline picks the kind).
struct ResolvedMotion {
    Transition transition;
    PanZoom panZoom;
};
ResolvedMotion resolveMotion(const ShowMotion& show, const SlideMotion& slide);

/// Names used on the command line and in `info`: "cut", "crossfade", "fade-black",
/// "fade-white", "wipe-left", "wipe-right", "wipe-up", "wipe-down", "push-left", "push-right",
/// "push-up", "push-down", "iris", "zoom", "random".
std::string_view transitionName(TransitionKind kind);
std::optional<TransitionKind> transitionFromName(std::string_view name);
/// "off", "auto", "frames".
std::string_view panZoomName(PanZoomMode mode);
std::optional<PanZoomMode> panZoomFromName(std::string_view name);

} // namespace slidora
