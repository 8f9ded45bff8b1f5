// The stand-alone build over a show of large generated photos: the pictures converted to PIC
// one after another on one thread, the same conversions on the worker threads the build
// uses, and the whole build (conversions, images.dat, the bundle), side by side in one run.
//
//   exportbench FOLDER [COUNT] [MEGAPIXELS]
// The photos are made once in FOLDER (half PNG, half BMP; smooth shading with grain, so they
// compress like photographs) and kept for later runs.
#include "editor/standalone/picconversionqueue.h"
#include "editor/standalone/standalonebuild.h"
#include "platform/lha/lh5encoder.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Processor time of the whole process (all threads), so a busy machine shows as wall time
/// well above processor time per core.
double processorSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

struct Timing {
    double wall = 0;
    double cpu = 0;
};

QImage photo(int width, int height, unsigned seed) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grain(-32, 32);
    const double fx = 3.0 + seed % 5, fy = 2.0 + seed % 3;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            const int r = int(128 + 100 * std::sin(fx * u + 2 * v)) + grain(random);
            const int g = int(128 + 90 * std::cos(fy * v + u * 3)) + grain(random);
            const int b = int(128 + 80 * std::sin((u + v) * 4 + seed)) + grain(random);
            row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

std::vector<std::string> makePhotos(const QString& folder, int count, double megapixels) {
    QDir().mkpath(folder);
    const int width = int(std::sqrt(megapixels * 1e6 * 4 / 3));
    const int height = width * 3 / 4;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const char* ext = i % 2 == 0 ? "png" : "bmp";
        const QString name = QString("%1/photo%2-%3x%4.%5").arg(folder).arg(i).arg(width)
                                 .arg(height).arg(ext);
        if (!QFile::exists(name)) {
            const QString part = name + ".part";
            photo(width, height, unsigned(i + 1)).save(part, i % 2 == 0 ? "PNG" : "BMP", 80);
            QFile::rename(part, name);
        }
        paths.push_back(name.toStdString());
    }
    return paths;
}

void writeStandIn(const fs::path& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> bytes(size, 'x');
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

/// Packing images.dat runs on one thread after the conversions; PIC data hardly compresses,
/// so the encoder's match search is nearly all cost.
void timePacking(const std::vector<std::uint8_t>& imageData) {
    for (const int chain : {32, 4}) {
        slidora::lha::Lh5EncoderOptions options;
        options.maxChain = chain;
        const auto start = Clock::now();
        const auto packed = slidora::lha::Lh5Encoder(options).encode(imageData, imageData.size());
        const double seconds = secondsSince(start);
        const std::string outcome =
            packed ? "packed to " + std::to_string(100.0 * double(packed->size()) /
                                                   double(imageData.size())) + " %"
                   : std::string("not smaller: stored");
        std::printf("images.dat as -lh5-, %2d-step match search: %6.2f s, %5.1f MB/s, %s\n",
                    chain, seconds, double(imageData.size()) / 1e6 / seconds, outcome.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: exportbench FOLDER [COUNT] [MEGAPIXELS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
    const double megapixels = argc > 3 ? std::max(0.1, std::atof(argv[3])) : 12.0;
    const auto paths = makePhotos(folder, count, megapixels);
    const slidora::PicQuality quality = slidora::qualityForPosition(11);
    const int workers = slidora::PicConversionQueue::defaultWorkers();

    std::vector<std::uint8_t> imageData; // what images.dat holds
    auto start = Clock::now();
    double cpuStart = processorSeconds();
    for (const std::string& path : paths) {
        const auto pic = slidora::convertToPic(path, quality);
        if (!pic.ok()) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), pic.error.c_str());
            return 1;
        }
        imageData.insert(imageData.end(), pic.bytes.begin(), pic.bytes.end());
    }
    const Timing serial{secondsSince(start), processorSeconds() - cpuStart};

    start = Clock::now();
    cpuStart = processorSeconds();
    {
        slidora::PicConversionQueue queue(paths, quality, workers, 2 * workers);
        for (std::size_t i = 0; i < paths.size(); ++i) queue.take(i);
    }
    const Timing parallel{secondsSince(start), processorSeconds() - cpuStart};

    // The whole build, with stand-ins for the stub, the player and the library.
    const fs::path work = fs::path(folder.toStdString()) / "build";
    fs::create_directories(work / "data");
    writeStandIn(work / "data" / "slidora1.dat", 64 << 10);
    writeStandIn(work / "data" / "slidora2.dat", 1 << 20);
    writeStandIn(work / "data" / "slidora3.dat", 1 << 20);
    slidora::StandaloneBuildRequest request;
    for (const std::string& path : paths)
        request.slides.push_back(slidora::newSlideRecord(path, slidora::SlideDefaults{}));
    request.target = work / "show.exe";
    request.dataFolder = work / "data";
    request.quality = quality;
    double imagesWritten = 0;
    start = Clock::now();
    cpuStart = processorSeconds();
    const auto result = slidora::runStandaloneBuild(request, [&](const std::string& text) {
        if (text.rfind("Creating Stand-alone Slidora...", 0) == 0 && imagesWritten == 0)
            imagesWritten = secondsSince(start);
    });
    const Timing whole{secondsSince(start), processorSeconds() - cpuStart};
    if (!result.ok) {
        std::fprintf(stderr, "build failed: %s\n", result.message.c_str());
        return 1;
    }

    std::printf("%d photos of %.1f MP (half PNG, half BMP), %d workers, PIC %.1f MB in all\n",
                count, megapixels, workers, double(imageData.size()) / 1e6);
    const auto row = [&](const char* what, const Timing& t) {
        std::printf("%-44s %9.2f %9.2f %9.2f\n", what, t.wall, t.wall / serial.wall, t.cpu);
    };
    std::printf("%-44s %9s %9s %9s\n", "", "seconds", "x serial", "cpu s");
    row("conversion, one after another (1 thread)", serial);
    row("conversion on the build's workers", parallel);
    std::printf("%-44s %9.2f %9.2f\n", "whole build: images.dat and images.sld", imagesWritten,
                imagesWritten / serial.wall);
    row("whole build: with the bundle written", whole);
    std::printf("\n");
    timePacking(imageData);
    std::printf("\ntarget: whole build <= 0.6 x serial conversion: %s\n",
                whole.wall <= 0.6 * serial.wall ? "met" : "NOT met");
    fs::remove(request.target);
    return 0;
}
