// Thumbnail benchmark: makes the editor's 80 × 70 tile of every picture in a folder through
// the code the editor uses (SlideThumbs::tileForFile over a Photo), and measures beside it
// the floor for each format in the same run:
//   JPEG  libjpeg-turbo's own 1/8-scaled decode (tjDecompress2), file read included;
//   PNG   a plain libpng full decode to RGBA, file read included;
//   BMP   reading the file's bytes (the pixels) into memory;
//   TIFF  libtiff's TIFFReadRGBAImageOriented of the whole picture;
// all in this process, best of several runs on a warm file cache. Beside them, whole process
// against whole process: `slidora-cli thumb` (our tile as a program) and `vipsthumbnail`, run in
// turn, their median (and least) wall-clock time, start included.
//   thumbbench DIR [REPEATS]

#include "editor/show/slidethumbs.h"
#include "imaging/photo.h"
#include "wholeprocess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <png.h>
#include <tiffio.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// Best wall time of `repeats` runs, in milliseconds; nullopt when a run failed.
std::optional<double> bestOf(int repeats, const std::function<bool()>& run) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        if (!run()) return std::nullopt;
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

bool jpegFloor(const std::string& path) {
    const std::vector<unsigned char> bytes = readFile(path);
    std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitDecompress(), tjDestroy);
    int w = 0, h = 0, sub = 0, space = 0;
    if (!tj || tjDecompressHeader3(tj.get(), bytes.data(), bytes.size(), &w, &h, &sub, &space))
        return false;
    const int sw = TJSCALED(w, (tjscalingfactor{1, 8})), sh = TJSCALED(h, (tjscalingfactor{1, 8}));
    std::vector<unsigned char> out(std::size_t(sw) * sh * 4);
    return tjDecompress2(tj.get(), bytes.data(), bytes.size(), out.data(), sw, 0, sh, TJPF_BGRA,
                         0) == 0;
}

bool pngFloor(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<unsigned char> pixels;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    pixels.resize(std::size_t(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + std::size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool bmpFloor(const std::string& path) { return !readFile(path).empty(); }

bool tiffFloor(const std::string& path) {
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "r"), TIFFClose);
    if (!tif) return false;
    uint32_t w = 0, h = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> raster(std::size_t(w) * h);
    return TIFFReadRGBAImageOriented(tif.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
}

struct Format {
    const char* name;
    const char* floorName;
    double target; ///< tile time / floor time the tile should stay within
    bool (*floor)(const std::string&);
};

const std::map<QString, Format>& formats() {
    static const std::map<QString, Format> table = {
        {"jpg", {"JPEG", "libjpeg-turbo 1/8 decode", 1.15, jpegFloor}},
        {"png", {"PNG", "libpng full decode", 0.8, pngFloor}},
        {"bmp", {"BMP", "reading the file", 1.2, bmpFloor}},
        {"tif", {"TIFF", "libtiff RGBA decode", 0.8, tiffFloor}},
    };
    return table;
}

/// Median and least wall-clock milliseconds of our tile and of vipsthumbnail, as whole
/// processes run in turn; nothing for vipsthumbnail when it is not installed.
struct ProcessFigures {
    std::optional<std::pair<double, double>> ours, vips;
};

std::optional<std::pair<double, double>> millis(const slidora::bench::ProcessTimings& t) {
    if (!t.valid()) return std::nullopt;
    using slidora::bench::ProcessTime;
    return std::pair{1000 * t.median(&ProcessTime::wall), 1000 * t.least(&ProcessTime::wall)};
}

ProcessFigures processTimes(const QString& vips, const QString& path, const QString& outDir,
                            int repeats) {
    const std::string in = QFile::encodeName(path).toStdString();
    const std::string out = QFile::encodeName(outDir).toStdString();
    std::vector<slidora::bench::ProcessCommand> commands = {
        {{SLIDORA_CLI_FILE, "thumb", in, out + "/ours.png"}}};
    if (!vips.isEmpty())
        commands.push_back({{vips.toStdString(), in, "--size", "64x56", "-o", out + "/%s_vips.png"}});
    const auto timings = slidora::bench::runInTurn(commands, repeats);
    ProcessFigures figures;
    figures.ours = millis(timings[0]);
    if (timings.size() > 1) figures.vips = millis(timings[1]);
    return figures;
}

std::string pairText(const std::optional<std::pair<double, double>>& p) {
    if (!p) return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%.1f (%.1f)", p->first, p->second);
    return text;
}

void printRow(const std::string& file, double tile, std::optional<double> floor,
              const ProcessFigures& processes, double target) {
    std::printf("%-14s %9.1f", file.c_str(), tile);
    if (floor) std::printf(" %9.1f %7.2f", *floor, tile / *floor);
    else std::printf(" %9s %7s", "-", "-");
    std::printf(" %16s %16s", pairText(processes.ours).c_str(), pairText(processes.vips).c_str());
    if (floor && target > 0) std::printf("   %s (≤ %.2f)", tile / *floor <= target ? "ok" : "MISSED", target);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: thumbbench DIR [REPEATS]\n";
        return 2;
    }
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const QString vips = QStandardPaths::findExecutable("vipsthumbnail");
    QTemporaryDir outDir;

    slidora::Photo photo;
    slidora::SlideThumbs thumbs(photo);
    thumbs.screenBitsPerPixel = 32;

    std::printf("%-14s %9s %9s %7s %16s %16s\n", "file", "tile ms", "floor ms", "ratio",
                "cli thumb ms", "vipsthumbnail ms");
    std::printf("%-14s %9s %9s %7s %33s\n", "", "(in this process, best)", "", "",
                "(whole processes, median (least))");
    for (const auto& [ext, format] : formats()) {
        const QStringList files = dir.entryList({"*." + ext}, QDir::Files, QDir::Name);
        if (files.isEmpty()) continue;
        std::printf("-- %s (floor: %s)\n", format.name, format.floorName);
        for (const QString& name : files) {
            const QString path = dir.filePath(name);
            const std::string local = QFile::encodeName(path).toStdString();
            const std::optional<double> tile = bestOf(repeats, [&] {
                return thumbs.tileForFile(path, {}).outcome == slidora::TileOutcome::Picture;
            });
            if (!tile) {
                std::printf("%-14s  tile failed\n", name.toLocal8Bit().constData());
                continue;
            }
            const std::optional<double> floor = bestOf(repeats, [&] { return format.floor(local); });
            printRow(name.toStdString(), *tile, floor,
                     processTimes(vips, path, outDir.path(), repeats), format.target);
        }
    }
    if (vips.isEmpty()) std::printf("(vipsthumbnail not installed: no vips column)\n");
    return 0;
}
