#pragma once
// The show grid's shape, shared by everything that sizes it.

namespace slidora {

/// Cell position ↔ grid cell: the grid always has five columns.
constexpr int ShowGridColumns = 5;

/// Rows the grid needs for `slideCount` slides (0 for an empty show; the table ignores it).
constexpr int gridRowsFor(int slideCount) {
    return slideCount / ShowGridColumns + (slideCount % ShowGridColumns != 0 ? 1 : 0);
}

} // namespace slidora
