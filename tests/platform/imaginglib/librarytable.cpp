/*
 * Opens the built library, fetches its table of functions and wraps the steps for looking at a
 * loaded buffer. A test takes the shared instance from get(), loads a buffer, shows it in a new
 * view and paints that into memory, while a temporary callback records where the picture landed.
 */
#include "librarytable.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace slidora::imaginglib::test {

const LibraryTable& LibraryTable::get() {
    // Runs once per process. A failed open is remembered, not retried, and get() then adds a
    // failure to each test that asks.
    static const LibraryTable library = [] {
        LibraryTable opened;
        // Kept open for the whole run: the library's state is the process's.
        void* handle = ::dlopen(SLIDORA_IMAGINGLIB_FILE, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return opened;
        auto entry = reinterpret_cast<ImGetOrdinalTableFn>(::dlsym(handle, IM_ENTRY_POINT_NAME));
        if (entry != nullptr) opened.mTable = entry();
        return opened;
    }();
    if (library.mTable == nullptr) ADD_FAILURE() << "cannot open " << SLIDORA_IMAGINGLIB_FILE;
    return library;
}

std::string LibraryTable::text(ImOrdinal ordinal, std::int32_t buffer, std::int32_t size) const {
    // The 'x' filling makes sure that a terminating zero in the result was written by the library.
    std::vector<char> text(static_cast<std::size_t>(size) + 1, 'x');
    if (op<ImGetTextFn>(ordinal)(buffer, text.data(), size) == 0) return "(false)";
    return text.data();
}

// The filling differs from a plain background, so unpainted pixels stand out. dc points into this
// object's own pixels, so pass a target by reference: a copy's dc would still point at the
// original.
PaintTarget::PaintTarget(int width, int height, std::uint32_t background)
    : pixels(std::size_t(width) * height, 0x12345678u),
      dc{pixels.data(), width, height, width, background} {}

ShownView showInNewView(const LibraryTable& library, std::int32_t buffer, std::int32_t scale,
                        std::uint32_t flags) {
    ShownView shown;
    shown.view = library.newView();
    // Derived from the view id, so views do not share a window: view 3 gets 0x10003.
    shown.window = 0x10000 + shown.view;
    library.op<ImCreateViewFn>(ImOrdCreateView)(shown.window, shown.view, buffer, 0, 0, 0, 0,
                                                0x82400000u);
    library.op<ImSetViewFlagsFn>(ImOrdSetViewFlags)(shown.view, static_cast<std::int32_t>(flags));
    library.op<ImSetViewScaleFn>(ImOrdSetViewScale)(shown.view, scale);
    return shown;
}

namespace {

void recordRect(void* user, ImDeviceContext*, const ImRect* view, const ImRect*) {
    *static_cast<ImRect*>(user) = *view;
}

} // namespace

ImRect paintAndReportRect(const LibraryTable& library, const ShownView& shown, PaintTarget& target) {
    // Stays at -1 when the paint does not reach the callback.
    ImRect rect{-1, -1, -1, -1};
    library.op<ImSetPaintCallbackFn>(ImOrdSetPaintCallback)(shown.view, &recordRect, &rect);
    EXPECT_EQ(library.op<ImPaintViewFn>(ImOrdPaintView)(shown.window, &target.dc, 0), IM_OK);
    // The callback holds the address of the local rectangle, so it must be removed before
    // returning, or a later paint of this view would write to a dead variable.
    library.op<ImSetPaintCallbackFn>(ImOrdSetPaintCallback)(shown.view, nullptr, nullptr);
    return rect;
}

} // namespace slidora::imaginglib::test
