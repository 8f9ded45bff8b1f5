/*
 * Merges a slide's own motion settings with the show's defaults, brings durations and frames into
 * their allowed ranges, and maps the enums to names and back. Both directions of a name lookup use
 * one table per enum, indexed by the enum's numeric value. Nothing here keeps state.
 */
#include "model/motion.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace slidora {

namespace {

// The order must follow TransitionKind's numbers. A name left out would still compile, shifting
// later names and leaving an empty one at the end.
constexpr std::array<std::string_view, TransitionKindCount> TransitionNames = {
    "cut",       "crossfade",  "fade-black", "fade-white", "wipe-left",
    "wipe-right", "wipe-up",   "wipe-down",  "push-left",  "push-right",
    "push-up",   "push-down",  "iris",       "zoom",       "random"};

constexpr std::array<std::string_view, 3> PanZoomNames = {"off", "auto", "frames"};

double clampedFraction(double value, double low, double high, double fallback) {
    // NaN fails both of std::clamp's comparisons and would pass through it. Infinities take the
    // fallback too, not the nearer bound.
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, low, high);
}

} // namespace

int clampTransitionMs(int ms) { return std::clamp(ms, MinTransitionMs, MaxTransitionMs); }

PanZoomFrame clampedFrame(PanZoomFrame frame) {
    frame.centreX = clampedFraction(frame.centreX, 0.0, 1.0, 0.5);
    frame.centreY = clampedFraction(frame.centreY, 0.0, 1.0, 0.5);
    frame.scale = clampedFraction(frame.scale, MinPanZoomScale, 1.0, 1.0);
    return frame;
}

ResolvedMotion resolveMotion(const ShowMotion& show, const SlideMotion& slide) {
    ResolvedMotion resolved;
    // Taken whole: a slide with its own transition also brings its own duration, never the show's.
    resolved.transition = slide.transition.value_or(show.transition);
    // Clamping after the merge covers both sources: 50 becomes 200, 9000 becomes 5000.
    resolved.transition.durationMs = clampTransitionMs(resolved.transition.durationMs);
    // The show supplies only a mode, so both frames get their defaults.
    resolved.panZoom = slide.panZoom.value_or(PanZoom{show.panZoom, {}, {}});
    return resolved;
}

std::string_view transitionName(TransitionKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < TransitionNames.size() ? TransitionNames[index] : std::string_view("cut");
}

std::optional<TransitionKind> transitionFromName(std::string_view name) {
    for (std::size_t i = 0; i < TransitionNames.size(); ++i)
        if (TransitionNames[i] == name) return static_cast<TransitionKind>(i);
    return std::nullopt;
}

std::string_view panZoomName(PanZoomMode mode) {
    const auto index = static_cast<std::size_t>(mode);
    return index < PanZoomNames.size() ? PanZoomNames[index] : std::string_view("off");
}

std::optional<PanZoomMode> panZoomFromName(std::string_view name) {
    for (std::size_t i = 0; i < PanZoomNames.size(); ++i)
        if (PanZoomNames[i] == name) return static_cast<PanZoomMode>(i);
    return std::nullopt;
}

} // namespace slidora
