#pragma once
// A view: how one buffer is shown in one caller window, and the last picture it painted.

#include "platform/imaginglib/imaginglib.h"
#include "platform/imaginglib/viewpainter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace slidora::imaginglib {

/// What callers set on a view. Values the library does not act on (tools, style, most
/// flags) are kept exactly as given so the getters answer them back.
struct ViewSettings {
    std::int32_t buffer = -1; ///< -1: no buffer
    std::uint32_t flags = 0;
    std::int32_t scale = 0;
    int quarterTurns = 0; ///< clockwise, 0..3
    bool mirrorH = false;
    bool mirrorV = false;
    std::array<std::int32_t, 4> tools{3, 1, 2, 0}; ///< drags with no key, Ctrl, Shift, both
    std::uint32_t style = 0;
    std::optional<ImWindow> window; ///< set by ImCreateView
    ImStatusProc statusProc = nullptr;
    void* statusUser = nullptr;
    ImPaintProc paintProc = nullptr;
    void* paintUser = nullptr;
};

struct View {
    explicit View(std::int32_t viewId) : id(viewId) {}

    const std::int32_t id;
    ViewSettings settings; ///< guarded by the view store's mutex

    std::mutex paintMutex;   ///< one paint of this view at a time; guards `lastPainted`
    PreparedPicture lastPainted; ///< reused while the paint key stays the same
};

} // namespace slidora::imaginglib
