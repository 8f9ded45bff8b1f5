// The shared library's one entry point: the table of operations by ordinal, each a thin C
// function over one ImagingLibrary. No exception crosses the C ABI: an operation that throws
// (out of memory) answers with an error code instead.
#include "platform/imaginglib/imaginglib.h"
#include "platform/imaginglib/imaginglibrary.h"

#include <array>
#include <cstring>
#include <new>

namespace {

using slidora::imaginglib::BufferInfo;
using slidora::imaginglib::ImagingLibrary;
using slidora::imaginglib::ViewSettings;

// 256 × 256 × 256, the number of colours that three 8-bit channels can form.
constexpr std::int32_t TrueColourCount = 16777216;

// The first call builds the library. Initialisation of a function-local static is thread-safe, so
// threads that call in together get the same instance.
ImagingLibrary& library() {
    // Never destroyed: a worker thread of the caller may still call in during process exit.
    static ImagingLibrary* instance = new ImagingLibrary;
    return *instance;
}

// Runs one operation and turns anything it throws into `onFailure`. The default suits operations
// that answer with a result code; those that answer with a value or a new id pass 0 or another
// neutral answer instead. Because library() is called inside the operation, a throw while the
// library is first being built is caught here as well.
template <typename Operation>
std::int32_t guarded(Operation operation, std::int32_t onFailure = IM_ERROR_OUT_OF_MEMORY) {
    try {
        return operation();
    } catch (...) {
        return onFailure;
    }
}

/// Answers one field of a buffer's state, or `unknown` for an unknown id.
template <typename Field>
std::int32_t bufferField(std::int32_t buffer, Field field, std::int32_t unknown = 0) {
    // `unknown` is used twice: inside for an id without a buffer, and as the failure answer for a
    // throw. A caller therefore can't tell the two apart, nor either of them from a field that
    // happens to hold the same value.
    return guarded(
        [&]() -> std::int32_t {
            // The field is read from this local optional, which lives until the lambda returns, so
            // `field` may take its argument by reference.
            const std::optional<BufferInfo> info = library().bufferInfo(buffer);
            return info ? field(*info) : unknown;
        },
        unknown);
}

/// Copies `value` into the caller's text buffer, cut to size - 1 bytes and zero-terminated.
std::int32_t copyText(const std::string& value, char* text, std::int32_t size) {
    // A size of 0 has no room even for the terminator, and a negative one would turn into a huge
    // std::size_t in the next step.
    if (text == nullptr || size <= 0) return 0;
    // With size 3, "JPEG" is cut to "JP" and the third byte takes the terminator; with size 1 only
    // the terminator is written. A cut text still counts as success.
    const std::size_t length = std::min(value.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(text, value.data(), length);
    text[length] = '\0';
    return 1;
}

// Answers 1 when there was a text to copy and 0 when the id is unknown, the field is empty, or the
// caller's buffer is null or has no room. A throw also answers 0, but it happens before the copy,
// so the caller's buffer is then left as it was.
template <typename Field>
std::int32_t bufferText(std::int32_t buffer, char* text, std::int32_t size, Field field) {
    return guarded(
        [&]() -> std::int32_t {
            const std::optional<BufferInfo> info = library().bufferInfo(buffer);
            const std::string value = info ? field(*info) : std::string();
            if (value.empty()) {
                // Leaves the caller with an empty text, so that whatever the buffer held before
                // can't be taken for the answer.
                copyText({}, text, size);
                return 0;
            }
            return copyText(value, text, size);
        },
        0);
}

// The format's numeric value is the index into the table, so the texts must stay in the order of
// the ImageFormat enumerators. A new enumerator needs its text at the matching place, and the
// array size raised with it.
const char* typeText(slidora::imaging::ImageFormat format) {
    static constexpr std::array<const char*, 12> Texts = {
        "", "BMP", "JPEG", "PNG", "TIFF", "TGA", "PCX", "PIC", "KQP", "HEIF", "AVIF", "WEBP"};
    const auto index = static_cast<std::size_t>(format);
    // A value past the table gives the empty text, which bufferText then reports as 0.
    return index < Texts.size() ? Texts[index] : "";
}

// Derives the code from the file format alone, so all files of one format get the same answer;
// imGetCompressionText instead reports the text kept with the buffer. The two can differ in detail
// for the same picture.
std::int32_t compressionCode(slidora::imaging::ImageFormat format) {
    using slidora::imaging::ImageFormat;
    // There is no default case, so a compiler that checks switches over enums can point at a
    // format that was added without a code. A value matching no enumerator falls through to the
    // unknown code.
    switch (format) {
    case ImageFormat::Bmp:
    case ImageFormat::Tga:
    case ImageFormat::Pcx: return IM_COMPRESSION_NONE_OR_RLE;
    case ImageFormat::Jpeg:
    case ImageFormat::Pic:
    case ImageFormat::Kqp: return IM_COMPRESSION_DCT;
    case ImageFormat::Png: return IM_COMPRESSION_DEFLATE;
    case ImageFormat::Tiff: return IM_COMPRESSION_TIFF;
    case ImageFormat::Heif: return IM_COMPRESSION_HEVC;
    case ImageFormat::Avif: return IM_COMPRESSION_AV1;
    case ImageFormat::Webp: return IM_COMPRESSION_VP8;
    case ImageFormat::Unknown: break;
    }
    return IM_COMPRESSION_UNKNOWN;
}

// Both sides must be positive before a buffer counts as holding a picture. The colour count and
// the page count depend on this test, so they change together.
bool hasPicture(const BufferInfo& info) {
    return info.width > 0 && info.height > 0;
}

// The counterpart of bufferField for views. An unknown view and a throw both answer 0, the same as
// a setting that is 0.
template <typename Field>
std::int32_t viewField(std::int32_t view, Field field) {
    return guarded(
        [&]() -> std::int32_t {
            const std::optional<ViewSettings> settings = library().viewSettings(view);
            return settings ? field(*settings) : 0;
        },
        0);
}

extern "C" {

// The second argument is accepted for the signature's sake and ignored.
std::int32_t imFreeBuffer(std::int32_t buffer, const char*) {
    return guarded([&] { return library().freeBuffer(buffer); });
}
// The two trailing arguments are ignored; only the buffer, the file and the offset reach the
// library.
std::int32_t imLoadFileAt(std::int32_t buffer, const char* file, std::int32_t offset, std::int32_t,
                          std::int32_t) {
    return guarded([&] { return library().loadFileAt(buffer, file, offset); });
}
std::int32_t imOpenFile(std::int32_t buffer, const char* file, std::int32_t, std::int32_t,
                        std::int32_t page) {
    return guarded([&] { return library().openFile(buffer, file, page); });
}
// Does exactly what imFreeBuffer does, so closing a buffer also frees it.
std::int32_t imCloseBuffer(std::int32_t buffer, const char*) {
    return guarded([&] { return library().freeBuffer(buffer); });
}
std::int32_t imLoadFile(std::int32_t buffer, const char* file, std::int32_t, std::int32_t,
                        std::int32_t page) {
    return guarded([&] { return library().loadFile(buffer, file, page); });
}
// The four unnamed numbers are ignored, so whatever a caller passes there has no effect on the
// view.
std::int32_t imCreateView(ImWindow window, std::int32_t view, std::int32_t buffer, std::int32_t,
                          std::int32_t, std::int32_t, std::int32_t, std::uint32_t style) {
    return guarded([&] { return library().createView(window, view, buffer, style); });
}
std::int32_t imSetViewBuffer(std::int32_t view, std::int32_t buffer) {
    return guarded([&] { return library().setViewBuffer(view, buffer); });
}
std::int32_t imStartup(std::int32_t) {
    return library().startup();
}
std::int32_t imShutdown(void) {
    return library().shutdown();
}
std::int32_t imGetWidth(std::int32_t buffer) {
    return bufferField(buffer, [](const BufferInfo& i) { return i.width; });
}
std::int32_t imGetHeight(std::int32_t buffer) {
    return bufferField(buffer, [](const BufferInfo& i) { return i.height; });
}
std::int32_t imGetColors(std::int32_t buffer) { // every picture is held in true colour
    return bufferField(buffer, [](const BufferInfo& i) { return hasPicture(i) ? TrueColourCount : 0; });
}
std::int32_t imGetStatus(std::int32_t buffer) {
    return bufferField(buffer, [](const BufferInfo& i) { return i.status; });
}
// Passes its own answer for an unknown id, because the default of 0 would look like an ordinary
// field value. A throw gives IM_ERROR_UNKNOWN_ID here too.
std::int32_t imGetResult(std::int32_t buffer) {
    return bufferField(buffer, [](const BufferInfo& i) { return i.result; }, IM_ERROR_UNKNOWN_ID);
}
std::int32_t imSetViewScale(std::int32_t view, std::int32_t scale) {
    return guarded([&] { return library().setViewScale(view, scale); });
}
std::int32_t imGetFileName(std::int32_t buffer, char* text, std::int32_t size) {
    return bufferText(buffer, text, size, [](const BufferInfo& i) { return i.fileName; });
}
std::int32_t imPaintView(ImWindow window, ImDeviceContext* dc, std::int32_t) {
    return guarded([&] { return library().paintView(window, dc); });
}
// A throw answers 0 rather than IM_ERROR_OUT_OF_MEMORY, and imNewBuffer does the same.
std::int32_t imNewView(void) {
    return guarded([] { return library().newView(); }, 0);
}
std::int32_t imNewBuffer(void) {
    return guarded([] { return library().newBuffer(); }, 0);
}
std::int32_t imGetPalette(ImWindow) { // true colour: no palette
    return 0;
}
std::int32_t imRotateView(std::int32_t view, std::int32_t rotation, std::int32_t) {
    return guarded([&] { return library().rotateView(view, rotation); });
}
std::int32_t imMirrorView(std::int32_t view, std::int32_t mode) {
    return guarded([&] { return library().mirrorView(view, mode); });
}
std::int32_t imOrdinal47(std::int32_t) { // callers rely on nothing here
    return 0;
}
// Answers 1 for any buffer with a picture, without looking into the file for further pages.
std::int32_t imGetPageCount(std::int32_t buffer) {
    return bufferField(buffer, [](const BufferInfo& i) { return hasPicture(i) ? 1 : 0; });
}
// The cast keeps all 32 bits, and imGetViewFlags casts them back, so flags with the top bit set
// travel as a negative number and still compare equal.
std::int32_t imSetViewFlags(std::int32_t view, std::int32_t flags) {
    return guarded([&] { return library().setViewFlags(view, static_cast<std::uint32_t>(flags)); });
}
std::int32_t imGetAspectX(std::int32_t buffer) {
    return bufferField(buffer, [](const BufferInfo& i) { return i.aspectX; });
}
std::int32_t imGetAspectY(std::int32_t buffer) {
    return bufferField(buffer, [](const BufferInfo& i) { return i.aspectY; });
}
std::int32_t imSetAspect(std::int32_t buffer, std::int32_t x, std::int32_t y) {
    return guarded([&] { return library().setAspect(buffer, x, y); });
}
std::int32_t imSetViewTool(std::int32_t view, std::int32_t slot, std::int32_t tool) {
    return guarded([&] { return library().setViewTool(view, slot, tool); });
}
std::int32_t imGetViewFlags(std::int32_t view) {
    return viewField(view, [](const ViewSettings& s) { return static_cast<std::int32_t>(s.flags); });
}
std::int32_t imSetStatusCallback(std::int32_t view, ImStatusProc proc, void* user) {
    return guarded([&] { return library().setStatusCallback(view, proc, user); });
}
// Hands out the enumerator's numeric value, so renumbering ImageFormat would change what callers
// of the C interface see.
std::int32_t imGetImageType(std::int32_t buffer) {
    return bufferField(buffer, [](const BufferInfo& i) { return static_cast<std::int32_t>(i.format); });
}
std::int32_t imGetCompression(std::int32_t buffer) {
    return bufferField(buffer, [](const BufferInfo& i) { return compressionCode(i.format); });
}
std::int32_t imGetImageTypeText(std::int32_t buffer, char* text, std::int32_t size) {
    return bufferText(buffer, text, size, [](const BufferInfo& i) { return std::string(typeText(i.format)); });
}
std::int32_t imGetCompressionText(std::int32_t buffer, char* text, std::int32_t size) {
    return bufferText(buffer, text, size, [](const BufferInfo& i) { return i.compression; });
}
std::int32_t imGetViewScale(std::int32_t view) {
    return viewField(view, [](const ViewSettings& s) { return s.scale; });
}
std::int32_t imSetPaintCallback(std::int32_t view, ImPaintProc proc, void* user) {
    return guarded([&] { return library().setPaintCallback(view, proc, user); });
}

} // extern "C"

// Erases the signature so that differing functions fit into one array. The caller must cast an
// entry back to its exact type before calling it; a call through any other type is undefined
// behaviour.
template <typename Function>
ImProc entry(Function* function) {
    return reinterpret_cast<ImProc>(function);
}

// Fills the table by ordinal, not by position in this list, so the order of the assignments is
// free. The compiler can't check that an ordinal gets the right function, since entry() has
// removed the types.
std::array<ImProc, ImOrdinalCount> makeEntries() {
    // Zero-initialised, so an ordinal that gets no assignment below holds no function instead of a
    // stray value.
    std::array<ImProc, ImOrdinalCount> e{};
    e[ImOrdFreeBuffer] = entry(&imFreeBuffer);
    e[ImOrdLoadFileAt] = entry(&imLoadFileAt);
    e[ImOrdOpenFile] = entry(&imOpenFile);
    e[ImOrdCloseBuffer] = entry(&imCloseBuffer);
    e[ImOrdLoadFile] = entry(&imLoadFile);
    e[ImOrdCreateView] = entry(&imCreateView);
    e[ImOrdSetViewBuffer] = entry(&imSetViewBuffer);
    e[ImOrdStartup] = entry(&imStartup);
    e[ImOrdShutdown] = entry(&imShutdown);
    e[ImOrdGetWidth] = entry(&imGetWidth);
    e[ImOrdGetHeight] = entry(&imGetHeight);
    e[ImOrdGetColors] = entry(&imGetColors);
    e[ImOrdGetStatus] = entry(&imGetStatus);
    e[ImOrdGetResult] = entry(&imGetResult);
    e[ImOrdSetViewScale] = entry(&imSetViewScale);
    e[ImOrdGetFileName] = entry(&imGetFileName);
    e[ImOrdPaintView] = entry(&imPaintView);
    e[ImOrdNewView] = entry(&imNewView);
    e[ImOrdNewBuffer] = entry(&imNewBuffer);
    e[ImOrdGetPalette] = entry(&imGetPalette);
    e[ImOrdRotateView] = entry(&imRotateView);
    e[ImOrdMirrorView] = entry(&imMirrorView);
    e[ImOrdOrdinal47] = entry(&imOrdinal47);
    e[ImOrdGetPageCount] = entry(&imGetPageCount);
    e[ImOrdSetViewFlags] = entry(&imSetViewFlags);
    e[ImOrdGetAspectX] = entry(&imGetAspectX);
    e[ImOrdGetAspectY] = entry(&imGetAspectY);
    e[ImOrdSetAspect] = entry(&imSetAspect);
    e[ImOrdSetViewTool] = entry(&imSetViewTool);
    e[ImOrdGetViewFlags] = entry(&imGetViewFlags);
    e[ImOrdSetStatusCallback] = entry(&imSetStatusCallback);
    e[ImOrdGetImageType] = entry(&imGetImageType);
    e[ImOrdGetCompression] = entry(&imGetCompression);
    e[ImOrdGetImageTypeText] = entry(&imGetImageTypeText);
    e[ImOrdGetCompressionText] = entry(&imGetCompressionText);
    e[ImOrdGetViewScale] = entry(&imGetViewScale);
    e[ImOrdSetPaintCallback] = entry(&imSetPaintCallback);
    return e;
}

} // namespace

// The exported way in: the functions above have internal linkage and are reached through this
// table. Repeated calls return the same address, and the table stays readable until the process
// ends.
extern "C" __attribute__((visibility("default"))) const ImOrdinalTable* ImGetOrdinalTable(void) {
    // Must be declared before `table`, which stores a pointer to this array's data; being static,
    // the array lives as long as the table does.
    static const std::array<ImProc, ImOrdinalCount> entries = makeEntries();
    static const ImOrdinalTable table{IM_ABI_VERSION, ImOrdinalCount, entries.data()};
    return &table;
}
