#pragma once
// The built imaging library, opened with dlopen and bound by ordinal as the player binds it.
// One instance per test program: the library's state (ids, size hint) lives as long as the
// process, so tests take fresh ids and never assume a first paint.

#include "platform/imaginglib/imaginglib.h"

#include <cstdint>
#include <string>
#include <vector>

namespace slidora::imaginglib::test {

class LibraryTable {
public:
    /// Opens the library once per process; fails the calling test when it cannot.
    static const LibraryTable& get();

    const ImOrdinalTable& table() const { return *mTable; }

    template <typename Function>
    Function op(ImOrdinal ordinal) const {
        return reinterpret_cast<Function>(mTable->entries[ordinal]);
    }

    // The calls most tests make, for brevity.
    std::int32_t newBuffer() const { return op<ImNewIdFn>(ImOrdNewBuffer)(); }
    std::int32_t newView() const { return op<ImNewIdFn>(ImOrdNewView)(); }
    std::int32_t loadFileAt(std::int32_t buffer, const std::string& file, std::int32_t offset) const {
        return op<ImLoadFileAtFn>(ImOrdLoadFileAt)(buffer, file.c_str(), offset, 0, 0);
    }
    std::int32_t query(ImOrdinal ordinal, std::int32_t id) const {
        return op<ImBufferQueryFn>(ordinal)(id);
    }
    std::string text(ImOrdinal ordinal, std::int32_t buffer, std::int32_t size = 256) const;

private:
    const ImOrdinalTable* mTable = nullptr;
};

/// A device context over its own pixels.
struct PaintTarget {
    PaintTarget(int width, int height, std::uint32_t background);
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * dc.stride + x]; }

    std::vector<std::uint32_t> pixels;
    ImDeviceContext dc;
};

/// A view in a window of its own (the handle is the view id) showing `buffer`.
struct ShownView {
    std::int32_t view = 0;
    ImWindow window = 0;
};
ShownView showInNewView(const LibraryTable& library, std::int32_t buffer, std::int32_t scale = 100,
                        std::uint32_t flags = 0);

/// Paints the window and returns the picture's rectangle the paint callback reported.
ImRect paintAndReportRect(const LibraryTable& library, const ShownView& shown, PaintTarget& target);

} // namespace slidora::imaginglib::test
