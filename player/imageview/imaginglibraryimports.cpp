/*
 * Turns a raw table of function pointers into typed calls on the imaging library. bindFile() loads
 * a library and asks its entry point for the table, bindTable() takes one already in memory, and
 * both end in bind(), which checks the table once and creates the object only when it passes. Each
 * later call looks up its pointer by ordinal without testing it, relying on that check. Texts take
 * a detour: TextArgument copies them for the library, and readText() brings them back. Binding
 * does not call startup() and destruction does not call shutdown(), so the caller issues both.
 */
#include "player/imageview/imaginglibraryimports.h"

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <utility>

namespace slidora {
namespace {

// 255 text bytes plus one for the terminator, so the longest ShortString still fits with its
// closing zero.
constexpr std::size_t TextBufferSize = ShortString::MaxLength + 1;

// One row of the check in bind(): the table slot to test and the name to put in the refusal. A new
// method with a new ordinal needs its own row and a raised array size. A size larger than the
// number of rows would leave zeroed ones, whose null name cannot be turned into a std::string.
struct RequiredOperation {
    ImOrdinal ordinal;
    const char* name;
};

// Every operation the player and its image view call. A null entry among them would be called
// sooner or later, so the binding refuses the table instead.
constexpr std::array<RequiredOperation, 37> RequiredOperations{{
    {ImOrdFreeBuffer, "ImFreeBuffer"},
    {ImOrdLoadFileAt, "ImLoadFileAt"},
    {ImOrdOpenFile, "ImOpenFile"},
    {ImOrdCloseBuffer, "ImCloseBuffer"},
    {ImOrdLoadFile, "ImLoadFile"},
    {ImOrdCreateView, "ImCreateView"},
    {ImOrdSetViewBuffer, "ImSetViewBuffer"},
    {ImOrdStartup, "ImStartup"},
    {ImOrdShutdown, "ImShutdown"},
    {ImOrdGetWidth, "ImGetWidth"},
    {ImOrdGetHeight, "ImGetHeight"},
    {ImOrdGetColors, "ImGetColors"},
    {ImOrdGetStatus, "ImGetStatus"},
    {ImOrdGetResult, "ImGetResult"},
    {ImOrdSetViewScale, "ImSetViewScale"},
    {ImOrdGetFileName, "ImGetFileName"},
    {ImOrdPaintView, "ImPaintView"},
    {ImOrdNewView, "ImNewView"},
    {ImOrdNewBuffer, "ImNewBuffer"},
    {ImOrdGetPalette, "ImGetPalette"},
    {ImOrdRotateView, "ImRotateView"},
    {ImOrdMirrorView, "ImMirrorView"},
    {ImOrdOrdinal47, "ordinal 47"},
    {ImOrdGetPageCount, "ImGetPageCount"},
    {ImOrdSetViewFlags, "ImSetViewFlags"},
    {ImOrdGetAspectX, "ImGetAspectX"},
    {ImOrdGetAspectY, "ImGetAspectY"},
    {ImOrdSetAspect, "ImSetAspect"},
    {ImOrdSetViewTool, "ImSetViewTool"},
    {ImOrdGetViewFlags, "ImGetViewFlags"},
    {ImOrdSetStatusCallback, "ImSetStatusCallback"},
    {ImOrdGetImageType, "ImGetImageType"},
    {ImOrdGetCompression, "ImGetCompression"},
    {ImOrdGetImageTypeText, "ImGetImageTypeText"},
    {ImOrdGetCompressionText, "ImGetCompressionText"},
    {ImOrdGetViewScale, "ImGetViewScale"},
    {ImOrdSetPaintCallback, "ImSetPaintCallback"},
}};

// The library takes texts zero-terminated in a 256-byte buffer.
struct TextArgument {
    // The buffer is zero-filled before this body runs and a ShortString holds at most 255 bytes,
    // so the last byte stays zero and ends the text. A zero byte inside the text would end it
    // early for a reader of C strings.
    explicit TextArgument(const ShortString& text) {
        const std::string_view bytes = text.view();
        bytes.copy(buffer.data(), bytes.size());
    }
    // Points into this object and is valid only as long as it lives. The methods below build the
    // object inside the call expression, so the temporary lasts until the library function has
    // returned, and no longer.
    const char* get() const { return buffer.data(); }
    std::array<char, TextBufferSize> buffer{};
};

// dlerror() returns the latest error text and clears it, or returns null when nothing failed since
// the last call. The text is copied at once because a later loader call may overwrite it.
std::string loaderError(const std::string& fallback) {
    const char* message = dlerror();
    return message ? std::string(message) : fallback;
}

} // namespace

// unique_ptr skips its deleter for a null handle, so this does not run for a table bound without a
// file.
void ImagingLibraryImports::LibraryCloser::operator()(void* handle) const {
    dlclose(handle);
}

ImagingLibraryImports::ImagingLibraryImports(LibraryHandle handle, const ImProc* entries)
    : mHandle(std::move(handle)), mEntries(entries) {}

ImagingLibraryImports::~ImagingLibraryImports() = default;

ImagingLibraryBinding ImagingLibraryImports::bindFile(const std::filesystem::path& file) {
    // An absolute path keeps dlopen from searching the system's library folders.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error)
        return {nullptr, file.string() + ": " + error.message()};
    // Drops any older error, so that a message read after a failed dlopen belongs to this load.
    // The same is done again before dlsym.
    dlerror();
    // Never unloaded once bound: the picture libraries it brings in keep allocations of their
    // own start-up that an unload would leave dangling, and nothing is gained by unloading
    // a library the program uses until it ends.
    LibraryHandle handle(dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (!handle)
        return {nullptr, loaderError(absolute.string() + ": cannot be loaded")};
    dlerror();
    auto entryPoint =
        reinterpret_cast<ImGetOrdinalTableFn>(dlsym(handle.get(), IM_ENTRY_POINT_NAME));
    // A return from here on destroys the handle and so calls dlclose; RTLD_NODELETE keeps the
    // library mapped all the same.
    if (!entryPoint)
        return {nullptr, loaderError(absolute.string() + ": no " IM_ENTRY_POINT_NAME)};
    const ImOrdinalTable* table = entryPoint();
    ImagingLibraryBinding binding = bind(std::move(handle), table);
    // bind() knows no file name, so the path is put in front here; a refusal from bindTable()
    // comes without one.
    if (!binding.library)
        binding.error = absolute.string() + ": " + binding.error;
    return binding;
}

ImagingLibraryBinding ImagingLibraryImports::bindTable(const ImOrdinalTable* table) {
    return bind(nullptr, table);
}

// Takes the handle by value: on success it moves into the new object, on a refusal it is released
// when this call ends. The checks build on each other: null pointers first, then the version, then
// the length, and only then the single entries.
ImagingLibraryBinding ImagingLibraryImports::bind(LibraryHandle handle,
                                                  const ImOrdinalTable* table) {
    if (!table || !table->entries)
        return {nullptr, "the library hands out no table of operations"};
    if (table->abiVersion != IM_ABI_VERSION)
        return {nullptr, "the library's interface version is " + std::to_string(table->abiVersion) +
                             ", not " + std::to_string(IM_ABI_VERSION)};
    // A longer table passes, since its extra entries are not looked at. A shorter one has to be
    // stopped before the loop below indexes it by ordinal.
    if (table->count < ImOrdinalCount)
        return {nullptr, "the library's table has " + std::to_string(table->count) +
                             " entries, fewer than " + std::to_string(ImOrdinalCount)};
    // Stops at the first null slot in list order, so the message names one operation even when
    // several are absent.
    for (const RequiredOperation& operation : RequiredOperations) {
        if (!table->entries[operation.ordinal])
            return {nullptr, "the library lacks " + std::string(operation.name) + " (ordinal " +
                                 std::to_string(operation.ordinal) + ")"};
    }
    // The constructor is private and out of reach for std::make_unique, hence the plain new. Only
    // the pointer to the entries is kept, not a copy of them.
    return {std::unique_ptr<ImagingLibraryImports>(
                new ImagingLibraryImports(std::move(handle), table->entries)),
            {}};
}

// Shared by the three text queries. `emptyWhenFalse` decides whether a zero answer discards what
// is in the buffer; without it the answer is ignored and the buffer's text is returned.
ShortString ImagingLibraryImports::readText(ImOrdinal ordinal, std::int32_t buffer,
                                            bool emptyWhenFalse) const {
    // Zero-filled, so a call that writes nothing yields an empty text instead of stray bytes.
    std::array<char, TextBufferSize> text{};
    const std::int32_t answer =
        entry<ImGetTextFn>(ordinal)(buffer, text.data(), static_cast<std::int32_t>(text.size()));
    if (emptyWhenFalse && answer == 0)
        return {};
    // The library may fill the whole buffer without a terminator: keep at most 255 bytes.
    return ShortString(std::string_view(text.data(), strnlen(text.data(), ShortString::MaxLength)));
}

// The operation takes one argument that callers cannot choose; it is passed as 0.
std::int32_t ImagingLibraryImports::startup() const {
    return entry<ImStartupFn>(ImOrdStartup)(0);
}

std::int32_t ImagingLibraryImports::shutdown() const {
    return entry<ImShutdownFn>(ImOrdShutdown)();
}

std::int32_t ImagingLibraryImports::newBuffer() const {
    return entry<ImNewIdFn>(ImOrdNewBuffer)();
}

std::int32_t ImagingLibraryImports::newView() const {
    return entry<ImNewIdFn>(ImOrdNewView)();
}

std::int32_t ImagingLibraryImports::ordinal47(std::int32_t value) const {
    return entry<ImOrdinal47Fn>(ImOrdOrdinal47)(value);
}

std::int32_t ImagingLibraryImports::freeBuffer(std::int32_t buffer, const ShortString& text) const {
    return entry<ImFreeBufferFn>(ImOrdFreeBuffer)(buffer, TextArgument(text).get());
}

std::int32_t ImagingLibraryImports::closeBuffer(std::int32_t buffer,
                                                const ShortString& text) const {
    return entry<ImCloseBufferFn>(ImOrdCloseBuffer)(buffer, TextArgument(text).get());
}

// The offset comes straight after the name, followed by two fixed zeros. openFile() and loadFile()
// have the zeros first and the page last, so the argument lists cannot be copied from one to the
// other.
std::int32_t ImagingLibraryImports::loadFileAt(std::int32_t buffer, const ShortString& file,
                                               std::int32_t offset) const {
    return entry<ImLoadFileAtFn>(ImOrdLoadFileAt)(buffer, TextArgument(file).get(), offset, 0, 0);
}

std::int32_t ImagingLibraryImports::openFile(std::int32_t buffer, const ShortString& file,
                                             std::int32_t page) const {
    return entry<ImOpenFileFn>(ImOrdOpenFile)(buffer, TextArgument(file).get(), 0, 0, page);
}

std::int32_t ImagingLibraryImports::loadFile(std::int32_t buffer, const ShortString& file,
                                             std::int32_t page) const {
    return entry<ImLoadFileFn>(ImOrdLoadFile)(buffer, TextArgument(file).get(), 0, 0, page);
}

// This and the other numeric buffer queries share one function type, so only the ordinal tells
// them apart; a wrong ordinal would still compile and return a different value.
std::int32_t ImagingLibraryImports::width(std::int32_t buffer) const {
    return entry<ImBufferQueryFn>(ImOrdGetWidth)(buffer);
}

std::int32_t ImagingLibraryImports::height(std::int32_t buffer) const {
    return entry<ImBufferQueryFn>(ImOrdGetHeight)(buffer);
}

std::int32_t ImagingLibraryImports::colors(std::int32_t buffer) const {
    return entry<ImBufferQueryFn>(ImOrdGetColors)(buffer);
}

std::int32_t ImagingLibraryImports::status(std::int32_t buffer) const {
    return entry<ImBufferQueryFn>(ImOrdGetStatus)(buffer);
}

std::int32_t ImagingLibraryImports::result(std::int32_t buffer) const {
    return entry<ImBufferQueryFn>(ImOrdGetResult)(buffer);
}

std::int32_t ImagingLibraryImports::pageCount(std::int32_t buffer) const {
    return entry<ImBufferQueryFn>(ImOrdGetPageCount)(buffer);
}

std::int32_t ImagingLibraryImports::aspectX(std::int32_t buffer) const {
    return entry<ImBufferQueryFn>(ImOrdGetAspectX)(buffer);
}

std::int32_t ImagingLibraryImports::aspectY(std::int32_t buffer) const {
    return entry<ImBufferQueryFn>(ImOrdGetAspectY)(buffer);
}

std::int32_t ImagingLibraryImports::setAspect(std::int32_t buffer, std::int32_t x,
                                              std::int32_t y) const {
    return entry<ImSetAspectFn>(ImOrdSetAspect)(buffer, x, y);
}

std::int32_t ImagingLibraryImports::imageType(std::int32_t buffer) const {
    return entry<ImBufferQueryFn>(ImOrdGetImageType)(buffer);
}

std::int32_t ImagingLibraryImports::compression(std::int32_t buffer) const {
    return entry<ImBufferQueryFn>(ImOrdGetCompression)(buffer);
}

// Ignores the library's answer, unlike the two text queries below: whatever text the buffer holds
// after the call is returned, even when the answer is 0.
ShortString ImagingLibraryImports::fileName(std::int32_t buffer) const {
    return readText(ImOrdGetFileName, buffer, false);
}

ShortString ImagingLibraryImports::imageTypeText(std::int32_t buffer) const {
    return readText(ImOrdGetImageTypeText, buffer, true);
}

ShortString ImagingLibraryImports::compressionText(std::int32_t buffer) const {
    return readText(ImOrdGetCompressionText, buffer, true);
}

// The four zeros between buffer and style are fixed here, so a caller has no say in them.
std::int32_t ImagingLibraryImports::createView(ImWindow window, std::int32_t view,
                                               std::int32_t buffer, std::uint32_t style) const {
    return entry<ImCreateViewFn>(ImOrdCreateView)(window, view, buffer, 0, 0, 0, 0, style);
}

std::int32_t ImagingLibraryImports::setViewBuffer(std::int32_t view, std::int32_t buffer) const {
    return entry<ImSetViewBufferFn>(ImOrdSetViewBuffer)(view, buffer);
}

std::int32_t ImagingLibraryImports::setViewScale(std::int32_t view, std::int32_t scale) const {
    return entry<ImSetViewScaleFn>(ImOrdSetViewScale)(view, scale);
}

std::int32_t ImagingLibraryImports::viewScale(std::int32_t view) const {
    return entry<ImViewQueryFn>(ImOrdGetViewScale)(view);
}

std::int32_t ImagingLibraryImports::setViewFlags(std::int32_t view, std::int32_t flags) const {
    return entry<ImSetViewFlagsFn>(ImOrdSetViewFlags)(view, flags);
}

std::int32_t ImagingLibraryImports::viewFlags(std::int32_t view) const {
    return entry<ImViewQueryFn>(ImOrdGetViewFlags)(view);
}

std::int32_t ImagingLibraryImports::setViewTool(std::int32_t view, std::int32_t slot,
                                                std::int32_t tool) const {
    return entry<ImSetViewToolFn>(ImOrdSetViewTool)(view, slot, tool);
}

// The last argument is fixed at 0; callers choose only the view and the rotation.
std::int32_t ImagingLibraryImports::rotateView(std::int32_t view, std::int32_t rotation) const {
    return entry<ImRotateViewFn>(ImOrdRotateView)(view, rotation, 0);
}

std::int32_t ImagingLibraryImports::mirrorView(std::int32_t view, std::int32_t mode) const {
    return entry<ImMirrorViewFn>(ImOrdMirrorView)(view, mode);
}

std::int32_t ImagingLibraryImports::paintView(ImWindow window, ImDeviceContext* dc) const {
    return entry<ImPaintViewFn>(ImOrdPaintView)(window, dc, 0);
}

std::int32_t ImagingLibraryImports::palette(ImWindow window) const {
    return entry<ImGetPaletteFn>(ImOrdGetPalette)(window);
}

// `user` is handed on and not kept here, so the caller has to keep what it points to alive for as
// long as callbacks may arrive.
std::int32_t ImagingLibraryImports::setStatusCallback(std::int32_t view, ImStatusProc proc,
                                                      void* user) const {
    return entry<ImSetStatusCallbackFn>(ImOrdSetStatusCallback)(view, proc, user);
}

std::int32_t ImagingLibraryImports::setPaintCallback(std::int32_t view, ImPaintProc proc,
                                                     void* user) const {
    return entry<ImSetPaintCallbackFn>(ImOrdSetPaintCallback)(view, proc, user);
}

} // namespace slidora
