// The imaging library of stand-alone shows switching to a 24-megapixel slide, through the
// built shared library bound by ordinal as the player binds it. The photo is saved as PIC
// (factor 20, 4:2:0) in an image data file after another picture, then for each view size,
// in a fresh process (the library's size hint is per process):
//   cold:  ImLoadFileAt + ImPaintView on one thread, as a slide change without read-ahead;
//   ahead: ImLoadFileAt on a worker thread first, then only the paint is timed;
//   repaint: the same view painted again at the same size;
//   decode floor: the codec layer alone decoding the photo for that size (no library).
// Medians of RUNS runs.
//   imaginglibbench PHOTO.jpg [RUNS]     (run-imaginglib-bench.sh makes the photo)
#include "imaging/codecs/imagedecoder.h"
#include "imaging/codecs/piccodec.h"
#include "platform/imaginglib/imaginglib.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Library {
    const ImOrdinalTable* table = nullptr;
    template <typename F>
    F op(ImOrdinal ordinal) const {
        return reinterpret_cast<F>(table->entries[ordinal]);
    }
};

Library openLibrary() {
    void* handle = ::dlopen(SLIDORA_IMAGINGLIB_FILE, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot open %s: %s\n", SLIDORA_IMAGINGLIB_FILE, ::dlerror());
        std::exit(2);
    }
    auto entry = reinterpret_cast<ImGetOrdinalTableFn>(::dlsym(handle, IM_ENTRY_POINT_NAME));
    return {entry()};
}

struct Timings {
    std::vector<double> floor, cold, coldLoad, ahead, repaint;
};

std::vector<std::uint8_t> readFrom(const std::string& path, std::int32_t offset) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(offset);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// One view size, measured in a process of its own.
void measure(const std::string& file, std::int32_t offset, int width, int height, int runs) {
    const Library lib = openLibrary();
    const auto newBuffer = lib.op<ImNewIdFn>(ImOrdNewBuffer);
    const auto loadAt = lib.op<ImLoadFileAtFn>(ImOrdLoadFileAt);
    const auto paint = lib.op<ImPaintViewFn>(ImOrdPaintView);
    const auto setBuffer = lib.op<ImSetViewBufferFn>(ImOrdSetViewBuffer);
    const auto freeBuffer = lib.op<ImFreeBufferFn>(ImOrdFreeBuffer);
    const std::int32_t view = lib.op<ImNewIdFn>(ImOrdNewView)();
    const ImWindow window = 1;
    lib.op<ImCreateViewFn>(ImOrdCreateView)(window, view, -1, 0, 0, 0, 0, 0x82400000u);
    lib.op<ImSetViewFlagsFn>(ImOrdSetViewFlags)(view, 0x4F00);
    lib.op<ImSetViewScaleFn>(ImOrdSetViewScale)(view, 100);
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    ImDeviceContext dc{pixels.data(), width, height, width, 0xFF000000u};

    Timings t;
    const std::vector<std::uint8_t> photo = readFrom(file, offset);
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point decodeStart = Clock::now();
        slidora::imaging::decodeImageData(photo, "images.dat", {width, height});
        t.floor.push_back(millisecondsSince(decodeStart));
        const std::int32_t buffer = newBuffer();
        const Clock::time_point start = Clock::now();
        if (loadAt(buffer, file.c_str(), offset, 0, 0) != IM_OK) std::exit(3);
        t.coldLoad.push_back(millisecondsSince(start));
        setBuffer(view, buffer);
        paint(window, &dc, 0);
        t.cold.push_back(millisecondsSince(start));
        freeBuffer(buffer, "");

        const std::int32_t next = newBuffer();
        std::thread([&] { loadAt(next, file.c_str(), offset, 0, 0); }).join();
        setBuffer(view, next);
        const Clock::time_point paintStart = Clock::now();
        paint(window, &dc, 0);
        t.ahead.push_back(millisecondsSince(paintStart));
        const Clock::time_point repaintStart = Clock::now();
        paint(window, &dc, 0);
        t.repaint.push_back(millisecondsSince(repaintStart));
        freeBuffer(next, "");
    }
    std::printf("%5d x %-5d %12.1f %10.1f %10.1f %12.1f %10.2f\n", width, height, median(t.floor),
                median(t.cold), median(t.coldLoad), median(t.ahead), median(t.repaint));
    std::fflush(stdout);
}

/// images.dat: a small picture, then the photo as PIC. Returns the photo's offset.
std::int32_t writeImageData(const std::string& photoPath, const std::string& out) {
    using namespace slidora::imaging;
    const DecodedPicture photo = decodeImageFile(photoPath);
    if (!photo.ok()) {
        std::fprintf(stderr, "cannot read %s: %s\n", photoPath.c_str(), photo.result.error.c_str());
        std::exit(2);
    }
    const std::vector<std::uint8_t> first = encodePic(Image(640, 480, 0xFF808080u), 20, 20, 2);
    const std::vector<std::uint8_t> big = encodePic(photo.result.image, 20, 20, 2);
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(first.data()), std::streamsize(first.size()));
    file.write(reinterpret_cast<const char*>(big.data()), std::streamsize(big.size()));
    std::printf("photo %d x %d, PIC %.1f MB at offset %zu of %s\n", photo.result.image.width,
                photo.result.image.height, big.size() / 1e6, first.size(), out.c_str());
    return std::int32_t(first.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: imaginglibbench PHOTO [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const std::string dataFile =
        (std::filesystem::path(argv[1]).parent_path() / "images.dat").string();
    const std::int32_t offset = writeImageData(argv[1], dataFile);
    std::printf("median of %d runs, milliseconds\n", runs);
    std::printf("%-13s %12s %10s %10s %12s %10s\n", "dc", "decode floor", "load+paint", "(load)",
                "paint ahead", "repaint");
    for (const auto& [width, height] : {std::pair{630, 470}, std::pair{1920, 1080}}) {
        std::fflush(stdout); // or the child prints the parent's buffered lines again
        const pid_t child = ::fork(); // a fresh library per size: the size hint is per process
        if (child == 0) {
            measure(dataFile, offset, width, height, runs);
            std::_Exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return 0;
}
