/*
 * Fakes the imaging library for tests by putting plain functions into an ordinal table, through
 * which the code under test calls them. An operation logs its name and arguments to one global
 * state, then returns an answer a test has put there; painting and the text queries also write
 * into the caller's memory. Nothing is simulated: setting a view's scale or flags does not change
 * what later queries answer. As the state outlives a test, resetFakeLibrary() has to run before
 * the control is made; fakeLibrary() and callsTo() then give access to the answers and the log.
 */
#include "fakeimaginglib.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace slidora::test {
namespace {

FakeLibraryState state;

// Formats through call(), the same function the tests build their expected strings with, so both
// sides agree on separators and quoting.
template <typename... Args> void record(std::string_view name, const Args&... args) {
    state.calls.push_back(call(name, args...));
}

// A text the caller passed: read within the 256 bytes the interface promises, never beyond.
Text passed(const char* text) {
    if (!text)
        return {"<null>"};
    // A result of 256 means that no terminator was found in those bytes; 255 characters and a
    // terminator still pass as a text.
    const std::size_t length = strnlen(text, 256);
    return {length == 256 ? "<unterminated>" : std::string(text, length)};
}

std::string pointerKind(const void* pointer) {
    return pointer ? "set" : "null";
}

// Copies the programmed text, cut to the buffer and with a terminator only if a byte is left. For
// "x.jpg" a size of 256 gives five characters and a zero at index 5, a size of 5 the characters
// alone, a size of 3 just "x.j". Nothing is written for a null buffer or a size below 1, yet the
// answer is the same.
std::int32_t fillText(char* text, std::int32_t size) {
    if (text && size > 0) {
        const std::size_t room = static_cast<std::size_t>(size);
        const std::size_t length = std::min(state.text.size(), room);
        std::memcpy(text, state.text.data(), length);
        if (length < room)
            text[length] = '\0';
    }
    return state.textResult;
}

std::int32_t freeBuffer(std::int32_t buffer, const char* text) {
    record("ImFreeBuffer", buffer, passed(text));
    return state.result;
}
std::int32_t loadFileAt(std::int32_t buffer, const char* file, std::int32_t offset, std::int32_t a,
                        std::int32_t b) {
    record("ImLoadFileAt", buffer, passed(file), offset, a, b);
    return state.result;
}
std::int32_t openFile(std::int32_t buffer, const char* file, std::int32_t a, std::int32_t b,
                      std::int32_t page) {
    record("ImOpenFile", buffer, passed(file), a, b, page);
    return state.result;
}
std::int32_t closeBuffer(std::int32_t buffer, const char* text) {
    record("ImCloseBuffer", buffer, passed(text));
    return state.result;
}
std::int32_t loadFile(std::int32_t buffer, const char* file, std::int32_t a, std::int32_t b,
                      std::int32_t page) {
    record("ImLoadFile", buffer, passed(file), a, b, page);
    return state.result;
}
std::int32_t createView(ImWindow window, std::int32_t view, std::int32_t buffer, std::int32_t a,
                        std::int32_t b, std::int32_t c, std::int32_t d, std::uint32_t style) {
    // The style is logged in hexadecimal, as in 0x82400000, and as a std::string, which the log
    // shows without quotes. Ten characters and the terminator fit the 16 bytes.
    char styleText[16];
    std::snprintf(styleText, sizeof styleText, "0x%x", style);
    record("ImCreateView", window, view, buffer, a, b, c, d, std::string(styleText));
    return state.result;
}
std::int32_t setViewBuffer(std::int32_t view, std::int32_t buffer) {
    record("ImSetViewBuffer", view, buffer);
    return state.result;
}
std::int32_t startup(std::int32_t reserved) {
    record("ImStartup", reserved);
    return state.result;
}
std::int32_t shutdown() {
    record("ImShutdown");
    return state.result;
}

// Defines a one-argument query. The answer is an expression evaluated at each call, not when the
// table is built, so a test may change the state between two calls.
#define FAKE_QUERY(function, name, answer)                                                         \
    std::int32_t function(std::int32_t id) {                                                       \
        record(name, id);                                                                          \
        return answer;                                                                             \
    }
FAKE_QUERY(width, "ImGetWidth", state.result)
FAKE_QUERY(height, "ImGetHeight", state.result)
FAKE_QUERY(colors, "ImGetColors", state.result)
FAKE_QUERY(status, "ImGetStatus", state.status)
FAKE_QUERY(result, "ImGetResult", state.result)
FAKE_QUERY(pageCount, "ImGetPageCount", state.pageCount)
FAKE_QUERY(aspectX, "ImGetAspectX", state.aspectX)
FAKE_QUERY(aspectY, "ImGetAspectY", state.aspectY)
FAKE_QUERY(imageType, "ImGetImageType", state.result)
FAKE_QUERY(compression, "ImGetCompression", state.result)
FAKE_QUERY(viewFlags, "ImGetViewFlags", state.viewFlags)
FAKE_QUERY(viewScale, "ImGetViewScale", state.viewScale)
#undef FAKE_QUERY

std::int32_t setViewScale(std::int32_t view, std::int32_t scale) {
    // The scale is logged but not kept: ImGetViewScale goes on answering state.viewScale, which a
    // test sets itself.
    record("ImSetViewScale", view, scale);
    return state.result;
}
std::int32_t fileName(std::int32_t buffer, char* text, std::int32_t size) {
    record("ImGetFileName", buffer, size);
    return fillText(text, size);
}
std::int32_t imageTypeText(std::int32_t buffer, char* text, std::int32_t size) {
    record("ImGetImageTypeText", buffer, size);
    return fillText(text, size);
}
std::int32_t compressionText(std::int32_t buffer, char* text, std::int32_t size) {
    record("ImGetCompressionText", buffer, size);
    return fillText(text, size);
}
std::int32_t paintView(ImWindow window, ImDeviceContext* dc, std::int32_t reserved) {
    char background[16];
    std::snprintf(background, sizeof background, "#%08x", dc->background);
    // Width, height and stride become one raw argument such as 33x17/33. The stride counts pixels,
    // not bytes, since it is added to the pixel pointer below.
    record("ImPaintView", window,
           std::to_string(dc->width) + "x" + std::to_string(dc->height) + "/" +
               std::to_string(dc->stride),
           std::string(background), reserved);
    // With 0 the pixels stay as the caller prepared them, which lets a test see the background.
    // Otherwise the rows are filled over dc->width pixels, and a wider stride leaves its padding
    // alone.
    if (state.paintPixel != 0) {
        for (std::int32_t y = 0; y < dc->height; ++y)
            std::fill_n(dc->pixels + static_cast<std::ptrdiff_t>(y) * dc->stride, dc->width,
                        state.paintPixel);
    }
    return state.result;
}
std::int32_t newView() {
    record("ImNewView");
    return state.newView;
}
std::int32_t newBuffer() {
    record("ImNewBuffer");
    return state.newBuffer;
}
std::int32_t palette(ImWindow window) {
    record("ImGetPalette", window);
    return state.palette;
}
std::int32_t rotateView(std::int32_t view, std::int32_t rotation, std::int32_t reserved) {
    record("ImRotateView", view, rotation, reserved);
    return state.result;
}
std::int32_t mirrorView(std::int32_t view, std::int32_t mode) {
    record("ImMirrorView", view, mode);
    return state.result;
}
std::int32_t ordinal47(std::int32_t value) {
    record("ImOrdinal47", value);
    return state.result;
}
std::int32_t setViewFlags(std::int32_t view, std::int32_t flags) {
    record("ImSetViewFlags", view, flags);
    return state.result;
}
std::int32_t setAspect(std::int32_t buffer, std::int32_t x, std::int32_t y) {
    record("ImSetAspect", buffer, x, y);
    return state.result;
}
std::int32_t setViewTool(std::int32_t view, std::int32_t slot, std::int32_t tool) {
    record("ImSetViewTool", view, slot, tool);
    return state.result;
}
std::int32_t setStatusCallback(std::int32_t view, ImStatusProc proc, void* user) {
    // Addresses change from run to run, so the log tells only whether a pointer was given. The
    // pointers themselves are kept below for a test to call back through, and a null registration
    // clears them.
    record("ImSetStatusCallback", view, pointerKind(reinterpret_cast<const void*>(proc)),
           pointerKind(user));
    state.statusProc = proc;
    state.statusUser = user;
    return state.result;
}
std::int32_t setPaintCallback(std::int32_t view, ImPaintProc proc, void* user) {
    record("ImSetPaintCallback", view, pointerKind(reinterpret_cast<const void*>(proc)),
           pointerKind(user));
    state.paintProc = proc;
    state.paintUser = user;
    return state.result;
}

// Calling through a function pointer of another type is undefined, so the caller has to cast an
// entry back to the exact signature defined above before using it.
template <typename Fn> ImProc asEntry(Fn function) {
    return reinterpret_cast<ImProc>(function);
}

std::array<ImProc, ImOrdinalCount> makeEntries() {
    // Value-initialised, so an ordinal with no assignment below stays a null entry.
    std::array<ImProc, ImOrdinalCount> entries{};
    entries[ImOrdFreeBuffer] = asEntry(&freeBuffer);
    entries[ImOrdLoadFileAt] = asEntry(&loadFileAt);
    entries[ImOrdOpenFile] = asEntry(&openFile);
    entries[ImOrdCloseBuffer] = asEntry(&closeBuffer);
    entries[ImOrdLoadFile] = asEntry(&loadFile);
    entries[ImOrdCreateView] = asEntry(&createView);
    entries[ImOrdSetViewBuffer] = asEntry(&setViewBuffer);
    entries[ImOrdStartup] = asEntry(&startup);
    entries[ImOrdShutdown] = asEntry(&shutdown);
    entries[ImOrdGetWidth] = asEntry(&width);
    entries[ImOrdGetHeight] = asEntry(&height);
    entries[ImOrdGetColors] = asEntry(&colors);
    entries[ImOrdGetStatus] = asEntry(&status);
    entries[ImOrdGetResult] = asEntry(&result);
    entries[ImOrdSetViewScale] = asEntry(&setViewScale);
    entries[ImOrdGetFileName] = asEntry(&fileName);
    entries[ImOrdPaintView] = asEntry(&paintView);
    entries[ImOrdNewView] = asEntry(&newView);
    entries[ImOrdNewBuffer] = asEntry(&newBuffer);
    entries[ImOrdGetPalette] = asEntry(&palette);
    entries[ImOrdRotateView] = asEntry(&rotateView);
    entries[ImOrdMirrorView] = asEntry(&mirrorView);
    entries[ImOrdOrdinal47] = asEntry(&ordinal47);
    entries[ImOrdGetPageCount] = asEntry(&pageCount);
    entries[ImOrdSetViewFlags] = asEntry(&setViewFlags);
    entries[ImOrdGetAspectX] = asEntry(&aspectX);
    entries[ImOrdGetAspectY] = asEntry(&aspectY);
    entries[ImOrdSetAspect] = asEntry(&setAspect);
    entries[ImOrdSetViewTool] = asEntry(&setViewTool);
    entries[ImOrdGetViewFlags] = asEntry(&viewFlags);
    entries[ImOrdSetStatusCallback] = asEntry(&setStatusCallback);
    entries[ImOrdGetImageType] = asEntry(&imageType);
    entries[ImOrdGetCompression] = asEntry(&compression);
    entries[ImOrdGetImageTypeText] = asEntry(&imageTypeText);
    entries[ImOrdGetCompressionText] = asEntry(&compressionText);
    entries[ImOrdGetViewScale] = asEntry(&viewScale);
    entries[ImOrdSetPaintCallback] = asEntry(&setPaintCallback);
    return entries;
}

} // namespace

FakeLibraryState& fakeLibrary() {
    return state;
}

// Replaces the contents and not the object: the log is emptied, the answers return to their
// defaults, the callbacks are dropped, and references from fakeLibrary() stay valid.
void resetFakeLibrary() {
    state = FakeLibraryState{};
}

const ImOrdinalTable* fakeLibraryTable() {
    // Both objects are static because the table points into the array and the caller gets a
    // pointer to the table. The array comes first, as the table needs its address.
    static const std::array<ImProc, ImOrdinalCount> entries = makeEntries();
    static const ImOrdinalTable table{IM_ABI_VERSION, ImOrdinalCount, entries.data()};
    return &table;
}

std::vector<std::string> callsTo(std::string_view name) {
    std::vector<std::string> matching;
    // The bracket ends the name: without it a search for ImLoadFile would also find the calls to
    // ImLoadFileAt.
    const std::string prefix = std::string(name) + "(";
    for (const std::string& logged : state.calls) {
        if (logged.starts_with(prefix))
            matching.push_back(logged);
    }
    return matching;
}

} // namespace slidora::test
