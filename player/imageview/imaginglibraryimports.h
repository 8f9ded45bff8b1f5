#pragma once
// The player's binding of the imaging library (platform/imaginglib/imaginglib.h): the table of
// operations, bound by ordinal from the library file or from a table handed over directly, and
// one typed method per operation.
//
// Texts go in and out as ShortString: a method that takes a name or text copies it into a
// zero-terminated 256-byte buffer of its own; a method that reads a text passes a 256-byte
// buffer and keeps at most 255 bytes of the answer, whether or not the library terminated it.
// Every other argument and every result passes through unchanged; the binding checks no
// result of the library.
//
// Lifetime: a library bound from a file stays loaded until the program ends; this object must
// outlive every control and buffer using it. Threads: the object holds no
// state besides the table, so its methods may be called from any thread the library allows.

#include "platform/imaginglib/imaginglib.h"
#include "player/imageview/shortstring.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace slidora {

class ImagingLibraryImports;

struct ImagingLibraryBinding {
    std::unique_ptr<ImagingLibraryImports> library; ///< null when the binding failed
    std::string error;                              ///< why it failed; empty on success
};

class ImagingLibraryImports {
public:
    /// Loads the library file (a relative name counts from the current folder, never from the
    /// system's library path) and binds its table. Refused, with the loader's own message
    /// where it gives one: a missing or unloadable file, no entry point, no table, another ABI
    /// version, a table shorter than ImOrdinalCount, or a null entry for an operation below.
    static ImagingLibraryBinding bindFile(const std::filesystem::path& file);
    /// Binds a table that is already in memory (a library linked in, or a test's fake); the
    /// table and its entries must outlive the returned object. Checked like bindFile().
    static ImagingLibraryBinding bindTable(const ImOrdinalTable* table);

    ~ImagingLibraryImports();
    ImagingLibraryImports(const ImagingLibraryImports&) = delete;
    ImagingLibraryImports& operator=(const ImagingLibraryImports&) = delete;

    std::int32_t startup() const;
    std::int32_t shutdown() const;
    std::int32_t newBuffer() const;
    std::int32_t newView() const;
    std::int32_t ordinal47(std::int32_t value) const;

    std::int32_t freeBuffer(std::int32_t buffer, const ShortString& text) const;
    std::int32_t closeBuffer(std::int32_t buffer, const ShortString& text) const;
    /// Loads the image whose data starts at `offset` in `file`; the library finds its end.
    std::int32_t loadFileAt(std::int32_t buffer, const ShortString& file,
                            std::int32_t offset) const;
    std::int32_t openFile(std::int32_t buffer, const ShortString& file, std::int32_t page) const;
    std::int32_t loadFile(std::int32_t buffer, const ShortString& file, std::int32_t page) const;

    std::int32_t width(std::int32_t buffer) const;
    std::int32_t height(std::int32_t buffer) const;
    std::int32_t colors(std::int32_t buffer) const;
    std::int32_t status(std::int32_t buffer) const;
    std::int32_t result(std::int32_t buffer) const;
    std::int32_t pageCount(std::int32_t buffer) const;
    std::int32_t aspectX(std::int32_t buffer) const;
    std::int32_t aspectY(std::int32_t buffer) const;
    std::int32_t setAspect(std::int32_t buffer, std::int32_t x, std::int32_t y) const;
    std::int32_t imageType(std::int32_t buffer) const;
    std::int32_t compression(std::int32_t buffer) const;
    ShortString fileName(std::int32_t buffer) const;
    /// Empty when the library answers false.
    ShortString imageTypeText(std::int32_t buffer) const;
    /// Empty when the library answers false.
    ShortString compressionText(std::int32_t buffer) const;

    std::int32_t createView(ImWindow window, std::int32_t view, std::int32_t buffer,
                            std::uint32_t style) const;
    std::int32_t setViewBuffer(std::int32_t view, std::int32_t buffer) const;
    std::int32_t setViewScale(std::int32_t view, std::int32_t scale) const;
    std::int32_t viewScale(std::int32_t view) const;
    std::int32_t setViewFlags(std::int32_t view, std::int32_t flags) const;
    std::int32_t viewFlags(std::int32_t view) const;
    std::int32_t setViewTool(std::int32_t view, std::int32_t slot, std::int32_t tool) const;
    std::int32_t rotateView(std::int32_t view, std::int32_t rotation) const;
    std::int32_t mirrorView(std::int32_t view, std::int32_t mode) const;
    std::int32_t paintView(ImWindow window, ImDeviceContext* dc) const;
    std::int32_t palette(ImWindow window) const;
    std::int32_t setStatusCallback(std::int32_t view, ImStatusProc proc, void* user) const;
    std::int32_t setPaintCallback(std::int32_t view, ImPaintProc proc, void* user) const;

private:
    struct LibraryCloser {
        void operator()(void* handle) const;
    };
    using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

    ImagingLibraryImports(LibraryHandle handle, const ImProc* entries);
    static ImagingLibraryBinding bind(LibraryHandle handle, const ImOrdinalTable* table);

    template <typename Fn> Fn entry(ImOrdinal ordinal) const {
        return reinterpret_cast<Fn>(mEntries[ordinal]);
    }
    ShortString readText(ImOrdinal ordinal, std::int32_t buffer, bool emptyWhenFalse) const;

    LibraryHandle mHandle;
    const ImProc* mEntries;
};

} // namespace slidora
