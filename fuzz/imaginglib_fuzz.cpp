// Feeds arbitrary bytes to the imaging library as a file of pictures: the input's first eight
// bytes choose the offset to load at, the view's size, scale word, turn, mirrors and
// alignment; the rest is the file. The picture is loaded at that offset (and the whole file
// by name), then painted. Checks: a load's result agrees with the buffer's status; a loaded
// picture has a size; the paint succeeds and leaves the background wherever the paint
// callback says the picture does not lie.
#include "platform/imaginglib/imaginglibrary.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using slidora::imaginglib::ImagingLibrary;

void check(bool condition) {
    if (!condition) std::abort();
}

constexpr std::size_t ControlBytes = 8;
constexpr std::uint32_t Background = 0xFF336699u;
constexpr std::array<std::int32_t, 8> ScaleWords = {100, 0, 50, 300, -1, -2, -3, -4};

/// The file the library reads: a fresh one per input, removed afterwards (a buffer maps it,
/// and a file cut short under a mapping would fault).
class ScratchFile {
public:
    explicit ScratchFile(const std::uint8_t* data, std::size_t size) {
        char pattern[] = "/tmp/slidora-imaginglib-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern);
        check(fd >= 0);
        mPath = pattern;
        for (std::size_t done = 0; done < size;) {
            const ssize_t written = ::write(fd, data + done, size - done);
            check(written > 0);
            done += std::size_t(written);
        }
        ::close(fd);
    }
    ~ScratchFile() { ::unlink(mPath.c_str()); }
    const char* path() const { return mPath.c_str(); }

private:
    std::string mPath;
};

void checkLoad(ImagingLibrary& library, std::int32_t buffer, std::int32_t result) {
    const auto info = library.bufferInfo(buffer);
    check(info.has_value());
    check((result == IM_OK) == ((info->status & IM_STATUS_ERROR) == 0));
    check(result == info->result);
    if (result == IM_OK) check(info->width > 0 && info->height > 0);
}

void recordRect(void* user, ImDeviceContext*, const ImRect* view, const ImRect*) {
    *static_cast<ImRect*>(user) = *view;
}

void checkPaint(ImagingLibrary& library, ImWindow window, std::int32_t view, int width, int height) {
    std::vector<std::uint32_t> pixels(std::size_t(width) * height, 0);
    ImDeviceContext dc{pixels.data(), width, height, width, Background};
    ImRect rect{0, 0, 0, 0};
    library.setPaintCallback(view, &recordRect, &rect);
    check(library.paintView(window, &dc) == IM_OK);
    check(rect.left >= 0 && rect.top >= 0 && rect.right <= width && rect.bottom <= height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            if (!inside) check(pixels[std::size_t(y) * width + x] == Background);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < ControlBytes) return 0;
    static ImagingLibrary* library = new ImagingLibrary; // state carries over, as in a show
    const std::uint8_t* control = data;
    const std::size_t fileSize = size - ControlBytes;
    std::int32_t offset = 0;
    std::memcpy(&offset, control, sizeof offset);
    offset %= std::int32_t(fileSize + 1); // keeps the sign: negative, inside and at the end
    const int width = control[4] % 64 + 1;
    const int height = control[5] % 64 + 1;
    const std::int32_t scale = ScaleWords[control[6] % ScaleWords.size()];
    const std::uint8_t turns = control[7];

    const ScratchFile file(data + ControlBytes, fileSize);
    static const std::int32_t view = library->newView();
    const ImWindow window = view;
    for (const bool whole : {false, true}) {
        const std::int32_t buffer = library->newBuffer();
        const std::int32_t result = whole ? library->loadFile(buffer, file.path(), 0)
                                          : library->loadFileAt(buffer, file.path(), offset);
        checkLoad(*library, buffer, result);
        check(library->createView(window, view, buffer, 0) == IM_OK);
        library->setViewScale(view, scale);
        library->setViewFlags(view, (turns >> 4) & 0x0F);
        library->rotateView(view, turns & 3);
        library->mirrorView(view, (turns & 4) ? 1 : 0);
        library->mirrorView(view, (turns & 8) ? 0x41 : 0x40);
        checkPaint(*library, window, view, width, height);
        checkPaint(*library, window, view, height, width);
        check(library->freeBuffer(buffer) == IM_OK);
    }
    return 0;
}
