// The stand-alone export, whole process against whole process: `slidora-cli export` of a show
// of large pictures with narration, with the real stub, player and imaging library as its data
// files, on every core and pinned to one core; with --baseline, another build's slidora-cli
// (today's, say) in the same turns. Commands run in turn, A B C D ..., RUNS times after one
// warm-up round; the figures are the median and least wall-clock times. Every bundle's archive
// is then tested with lhasa and jlha (`t`), member by member.
//
//   exportbench PICTURES_DIR SOUNDS_DIR WORK_DIR [SLIDES] [RUNS] [--baseline CLI]
// The show has SLIDES slides (default 100) going through the pictures (*.jpg, *.png) in name
// order; every fifth slide has the next sound (*.wav) of SOUNDS_DIR. bench/run-export-bench.sh
// makes both folders from real photos and spoken narration.
#include "platform/lha/lhaarchivereader.h"
#include "showmaterial.h"
#include "wholeprocess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using slidora::bench::ProcessCommand;
using slidora::bench::ProcessTime;
using slidora::bench::ProcessTimings;

using slidora::bench::cutArchive;
using slidora::bench::filesWithExtensions;
using slidora::bench::writeShow;

/// The data folder of the export: the stub, the player and the imaging library as built here.
bool makeDataFolder(const fs::path& folder) {
    return slidora::bench::makeDataFolder(folder, SLIDORA_STUB_FILE, SLIDORA_PLAYER_FILE,
                                          SLIDORA_IMAGINGLIB_FILE);
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// What lhasa and jlha say about every member of the bundle's archive.
void testWithTools(const fs::path& bundle, const fs::path& work) {
    const fs::path archive = work / "bundle-archive.lzh";
    if (!cutArchive(bundle, archive)) {
        std::printf("  %s: no archive found\n", bundle.filename().c_str());
        return;
    }
    for (const char* tool : {"lhasa", "jlha"}) {
        const fs::path log = work / (std::string(tool) + ".log");
        const ProcessTime t = slidora::bench::runTimed({{tool, "t", archive.string()}, work, log});
        const std::vector<std::uint8_t> text = readFile(log);
        const std::string output(text.begin(), text.end());
        const bool fault = output.find("CRC") != std::string::npos ||
                           output.find("rror") != std::string::npos ||
                           output.find("Exception") != std::string::npos;
        std::printf("  %-6s t %s: %s\n", tool, bundle.filename().c_str(),
                    t.wall < 0 ? "FAILED (or not installed)"
                    : fault    ? "FAULT reported"
                               : "clean");
    }
    const slidora::lha::LhaArchiveRead read = slidora::lha::readLhaArchive(readFile(archive));
    for (const auto& m : read.members)
        std::printf("    %-14s %s %11u -> %11u\n", m.header.name.c_str(), m.header.method.c_str(),
                    m.header.originalSize, m.header.packedSize);
}

struct Variant {
    std::string label;
    ProcessCommand command;
    fs::path bundle;
};

Variant exportVariant(const std::string& label, const std::string& cli, const fs::path& work,
                      int cpu) {
    const fs::path bundle = work / (label + ".exe");
    return {label,
            {{cli, "export", (work / "show.sdx").string(), bundle.string(), "--data-dir",
              (work / "data").string()},
             work,
             "/dev/null",
             cpu},
            bundle};
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string baseline;
    if (const auto at = std::find(args.begin(), args.end(), "--baseline");
        at != args.end() && at + 1 != args.end()) {
        baseline = *(at + 1);
        args.erase(at, at + 2);
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: exportbench PICTURES_DIR SOUNDS_DIR WORK_DIR [SLIDES] [RUNS] "
                             "[--baseline CLI]\n");
        return 2;
    }
    const fs::path work = fs::absolute(args[2]);
    const int slides = args.size() > 3 ? std::max(1, std::atoi(args[3].c_str())) : 100;
    const int runs = args.size() > 4 ? std::max(1, std::atoi(args[4].c_str())) : 3;
    const auto pictures = filesWithExtensions(args[0], {".jpg", ".png"});
    const auto sounds = filesWithExtensions(args[1], {".wav"});
    if (pictures.empty()) {
        std::fprintf(stderr, "no pictures in %s\n", args[0].c_str());
        return 2;
    }
    fs::create_directories(work);
    if (!writeShow(work / "show.sdx", pictures, sounds, slides) || !makeDataFolder(work / "data"))
        return 1;

    std::vector<Variant> variants = {exportVariant("ours", SLIDORA_CLI_FILE, work, -1),
                                     exportVariant("ours-1cpu", SLIDORA_CLI_FILE, work, 0)};
    if (!baseline.empty()) {
        variants.push_back(exportVariant("baseline", baseline, work, -1));
        variants.push_back(exportVariant("baseline-1cpu", baseline, work, 0));
    }
    std::vector<ProcessCommand> commands;
    for (const Variant& v : variants)
        commands.push_back(v.command);
    std::printf("show: %d slides over %zu pictures, %zu sounds; %d runs of each, in turn\n", slides,
                pictures.size(), sounds.size(), runs);
    const std::vector<ProcessTimings> timings = slidora::bench::runInTurn(commands, runs);

    std::printf("%-16s %12s %12s %12s %14s\n", "export", "wall median", "wall least", "cpu median",
                "bundle bytes");
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const ProcessTimings& t = timings[i];
        if (!t.valid()) {
            std::printf("%-16s failed\n", variants[i].label.c_str());
            continue;
        }
        std::printf("%-16s %12.2f %12.2f %12.2f %14ju\n", variants[i].label.c_str(),
                    t.median(&ProcessTime::wall), t.least(&ProcessTime::wall),
                    t.median(&ProcessTime::cpu),
                    static_cast<std::uintmax_t>(fs::file_size(variants[i].bundle)));
    }
    const auto median = [&](std::size_t i) { return timings[i].median(&ProcessTime::wall); };
    std::printf("\nours on every core / ours on one core: %.2f (target <= 0.6)\n",
                median(0) / median(1));
    if (!baseline.empty() && timings[2].valid() && timings[3].valid()) {
        std::printf("ours on every core / baseline on one core: %.2f (target <= 0.4)\n",
                    median(0) / median(3));
        std::printf("bundle: ours / baseline: %.4f (target <= 1.002)\n",
                    static_cast<double>(fs::file_size(variants[0].bundle)) /
                        static_cast<double>(fs::file_size(variants[2].bundle)));
    }
    std::printf("\n");
    for (const Variant& v : variants)
        if (fs::exists(v.bundle))
            testWithTools(v.bundle, work);
    return 0;
}
