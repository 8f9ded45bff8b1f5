// Start-up of an exported show, whole process against whole process: from starting the bundle
// to its first slide on screen, against the time lhasa takes to unpack the same archive
// (`lhasa xq`, a whole process) plus the time the player takes from its start in that unpacked
// folder to its first slide. The portable show (the player's libraries packed with it) is
// timed beside the plain one. With --baseline-data, bundles made with another build's stub,
// player and imaging library (today's, say) run in the same turns.
//
// "First slide on screen" is the moment the player has drawn the first slide (the slide
// display's repaint is synchronous): a player started with SLIDORA_BENCH_FIRST_SLIDE naming a
// file appends that moment (CLOCK_MONOTONIC) to it. The benchmark then ends the show with
// SIGTERM, as a session's end would, and checks that the unpacked folder is gone. Players that
// do not write the mark (older builds) cannot be timed this way.
//
// Where the time goes is shown by more whole-process rows: our stub unpacking the plain
// bundle's members (its player replaced by a script that exits at once: unpacking, checking
// every CRC and starting a program) against `lhasa xq` on the same archive, the player's start
// on an unpacked folder, and with --baseline-data the other build's player on that folder.
//
//   startupbench PICTURES_DIR SOUNDS_DIR WORK_DIR [SLIDES] [RUNS] [--baseline-data DIR]
// Every command runs in turn, A B C ..., RUNS times after one warm-up round; figures are the
// median and the least. Needs a display (bench/run-startup-bench.sh starts Xvfb).
#include "platform/lha/lhaarchivereader.h"
#include "platform/stub/bundlewriter.h"
#include "platform/stub/unpackfolder.h"
#include "showmaterial.h"
#include "wholeprocess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace lha = slidora::lha;
using slidora::bench::ProcessTime;
using slidora::bench::ProcessTimings;

std::int64_t monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Waits up to `seconds` for `pid` to end; its wait status, or -1 when it did not end.
int waitUpTo(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return status;
        if (ended < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

/// One start of a show: `argv` run in `folder`; seconds from its start to the first-slide mark
/// (negative when it failed), then ended with SIGTERM.
struct ShowStart {
    std::vector<std::string> argv;
    fs::path folder;
    std::vector<std::pair<std::string, std::string>> environment;
    fs::path mark; ///< the file the player writes the moment into
    fs::path log;  ///< the programs' standard output and error
    /// Checked after the show has ended (the unpacked folder must be gone); empty: nothing.
    std::function<std::string()> afterEnd;
};

ProcessTime toFirstSlide(const ShowStart& show) {
    std::ofstream(show.mark, std::ios::trunc).close();
    std::vector<char*> args;
    for (const std::string& a : show.argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::int64_t start = monotonicNs();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("SLIDORA_BENCH_FIRST_SLIDE", show.mark.c_str(), 1);
        for (const auto& [name, value] : show.environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        const int log = ::open(show.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log < 0 || ::dup2(log, 1) < 0 || ::dup2(log, 2) < 0 || ::chdir(show.folder.c_str()) != 0)
            ::_exit(127);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    if (pid < 0)
        return {};
    ProcessTime result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        const std::string text = readText(show.mark);
        if (const std::size_t at = text.find("first-slide "); at != std::string::npos &&
                                                              text.find('\n', at) != std::string::npos) {
            result.wall = double(std::stoll(text.substr(at + 12)) - start) / 1e9;
            break;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "%s ended before its first slide (see %s)\n", show.argv[0].c_str(),
                         show.log.c_str());
            return {};
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "%s showed no slide within two minutes\n", show.argv[0].c_str());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGTERM);
    if (waitUpTo(pid, 30) == -1) {
        ::kill(pid, SIGKILL);
        waitUpTo(pid, 30);
        std::fprintf(stderr, "%s did not end on SIGTERM\n", show.argv[0].c_str());
        return {};
    }
    if (show.afterEnd) {
        // The stub removes its folder once the player has gone; the player's own removal
        // runs after it, so allow a moment.
        std::string problem;
        for (int i = 0; i < 200 && !(problem = show.afterEnd()).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return {};
        }
    }
    result.cpu = 0;
    return result;
}

/// A folder the stub unpacked that is still in `parent` (other things, such as the toolkit's
/// runtime folder, may stay).
std::string unpackedFolderCheck(const fs::path& parent) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(parent, ec))
        if (slidora::stub::isUnpackFolderName(entry.path().filename().string()))
            return "the unpacked folder " + entry.path().string() + " was left behind";
    return {};
}

/// A row of the table: one command, timed in every round.
struct Row {
    std::string label;
    std::function<ProcessTime()> run;
    ProcessTimings timings;
};

/// The file in `folder` whose name is `name` in any letter case.
fs::path findIgnoringCase(const fs::path& folder, const std::string& name) {
    const auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (const auto& entry : fs::directory_iterator(folder))
        if (lower(entry.path().filename().string()) == lower(name))
            return entry.path();
    return folder / name;
}

struct Bundle {
    std::string label;
    fs::path file;    ///< the bundle
    fs::path archive; ///< its archive, cut off
};

bool exportShow(const fs::path& cli, const fs::path& work, const fs::path& data,
                const fs::path& target, bool portable) {
    std::vector<std::string> argv = {cli.string(), "export", (work / "show.sdx").string(),
                                     target.string(), "--data-dir", data.string()};
    if (portable)
        argv.push_back("--portable");
    const ProcessTime t = slidora::bench::runTimed({argv, work, work / "export.log"});
    if (t.wall < 0) {
        std::fprintf(stderr, "cannot export %s (see %s)\n", target.c_str(),
                     (work / "export.log").c_str());
        return false;
    }
    return true;
}

/// A bundle with the same members as `archive`, but a program member (the first) that is a
/// script ending at once: what our stub takes to unpack, check and start.
bool makeUnpackOnlyBundle(const fs::path& archive, const fs::path& work, const fs::path& bundle) {
    const slidora::stub::MappedFileOpen mapped = slidora::stub::MappedFile::open(archive.string());
    if (!mapped.file)
        return false;
    const slidora::lha::LhaArchiveRead read = slidora::lha::readLhaArchive(mapped.file->bytes());
    if (!read.ok || read.members.empty())
        return false;
    const fs::path staging = work / "unpack-only-members";
    fs::remove_all(staging);
    fs::create_directories(staging);
    std::vector<slidora::stub::BundleMember> members;
    for (std::size_t i = 0; i < read.members.size(); ++i) {
        const auto& m = read.members[i];
        const fs::path file = staging / m.header.name;
        std::ofstream out(file, std::ios::binary);
        if (i == 0)
            out << "#!/bin/sh\nexit 0\n";
        else
            out.write(reinterpret_cast<const char*>(m.data.data()), std::streamsize(m.data.size()));
        if (!out)
            return false;
        members.push_back({file, i == 0 ? lha::upperCaseAscii(bundle.filename().string())
                                        : m.header.name});
    }
    const slidora::stub::BundleWriteResult written =
        slidora::stub::writeSelfExtractingBundle(SLIDORA_STUB_FILE, bundle, members);
    fs::remove_all(staging);
    return written.ok;
}

double median(const Row& row) { return row.timings.median(&ProcessTime::wall); }
double least(const Row& row) { return row.timings.least(&ProcessTime::wall); }

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path baselineData;
    if (const auto at = std::find(args.begin(), args.end(), "--baseline-data");
        at != args.end() && at + 1 != args.end()) {
        baselineData = fs::absolute(*(at + 1));
        args.erase(at, at + 2);
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: startupbench PICTURES_DIR SOUNDS_DIR WORK_DIR [SLIDES] [RUNS] "
                             "[--baseline-data DIR]\n");
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::fprintf(stderr, "startupbench needs a display (run it through run-startup-bench.sh)\n");
        return 2;
    }
    const fs::path work = fs::absolute(args[2]);
    const int slides = args.size() > 3 ? std::max(1, std::atoi(args[3].c_str())) : 17;
    const int runs = args.size() > 4 ? std::max(1, std::atoi(args[4].c_str())) : 5;
    const auto pictures = slidora::bench::filesWithExtensions(args[0], {".jpg", ".png"});
    const auto sounds = slidora::bench::filesWithExtensions(args[1], {".wav"});
    if (pictures.empty()) {
        std::fprintf(stderr, "no pictures in %s\n", args[0].c_str());
        return 2;
    }
    fs::create_directories(work);
    const fs::path temp = work / "tmp";
    fs::create_directories(temp);
    fs::permissions(temp, fs::perms::owner_all);
    if (!slidora::bench::writeShow(work / "show.sdx", pictures, sounds, slides) ||
        !slidora::bench::makeDataFolder(work / "data", SLIDORA_STUB_FILE, SLIDORA_PLAYER_FILE,
                                        SLIDORA_IMAGINGLIB_FILE))
        return 1;

    std::vector<Bundle> bundles = {{"ours", work / "show.exe", work / "show.lzh"},
                                   {"ours portable", work / "portable.exe", work / "portable.lzh"}};
    if (!baselineData.empty())
        bundles.push_back({"baseline", work / "baseline.exe", work / "baseline.lzh"});
    for (const Bundle& b : bundles) {
        const bool portable = b.label == "ours portable";
        const fs::path data = b.label == "baseline" ? baselineData : work / "data";
        if (!exportShow(SLIDORA_CLI_FILE, work, data, b.file, portable) ||
            !slidora::bench::cutArchive(b.file, b.archive))
            return 1;
    }
    const fs::path unpackOnly = work / "unpackonly.exe";
    if (!makeUnpackOnlyBundle(bundles[0].archive, work, unpackOnly)) {
        std::fprintf(stderr, "cannot make the unpack-only bundle\n");
        return 1;
    }

    std::printf("show: %d slides over %zu pictures and %zu sounds\n", slides, pictures.size(),
                sounds.size());
    for (const Bundle& b : bundles) {
        const slidora::stub::MappedFileOpen mapped = slidora::stub::MappedFile::open(b.archive.string());
        const lha::LhaArchiveRead read = lha::readLhaArchive(mapped.file->bytes());
        std::uint64_t unpacked = 0;
        for (const auto& m : read.members)
            unpacked += m.header.originalSize;
        std::printf("  %-14s bundle %6.1f MB, %3zu members, %6.1f MB unpacked\n", b.label.c_str(),
                    double(fs::file_size(b.file)) / 1e6, read.members.size(), double(unpacked) / 1e6);
    }

    const fs::path mark = work / "first-slide.mark";
    const fs::path log = work / "run.log";
    const fs::path unpacked = work / "lhasa-x";
    const auto bundleStart = [&](const fs::path& bundle) {
        return [&, bundle] {
            return toFirstSlide({{bundle.string()},
                                 work,
                                 {{"TMPDIR", temp.string()}},
                                 mark,
                                 log,
                                 [&] { return unpackedFolderCheck(temp); }});
        };
    };
    const auto lhasaExtract = [&](const fs::path& archive) {
        return [&, archive] {
            fs::remove_all(unpacked);
            fs::create_directories(unpacked);
            return slidora::bench::runTimed({{"lhasa", "xq", archive.string()}, unpacked, log});
        };
    };
    std::vector<Row> rows;
    for (const Bundle& b : bundles)
        rows.push_back({b.label + ": bundle to first slide", bundleStart(b.file), {}});
    rows.push_back({"lhasa xq (ours' archive)", lhasaExtract(bundles[0].archive), {}});
    const std::string playerName = lha::upperCaseAscii(bundles[0].file.filename().string());
    rows.push_back({"player on that folder to first slide",
                    [&] {
                        const fs::path player = findIgnoringCase(unpacked, playerName);
                        fs::permissions(player, fs::perms::owner_exec, fs::perm_options::add);
                        return toFirstSlide({{player.string()}, unpacked, {}, mark, log, {}});
                    },
                    {}});
    if (!baselineData.empty())
        rows.push_back({"baseline player on that folder",
                        [&] {
                            const fs::path player = unpacked / "BASELINE-PLAYER";
                            fs::copy_file(baselineData / "slidora2.dat", player,
                                          fs::copy_options::overwrite_existing);
                            fs::permissions(player, fs::perms::owner_exec, fs::perm_options::add);
                            return toFirstSlide({{player.string()}, unpacked, {}, mark, log, {}});
                        },
                        {}});
    rows.push_back({"unpack only: our stub", [&] {
                        return slidora::bench::runTimed(
                            {{unpackOnly.string()}, work, log, -1, {{"TMPDIR", temp.string()}}});
                    }, {}});

    std::printf("\n%d rounds after one warm-up, every command in turn\n", runs);
    for (int round = 0; round <= runs; ++round)
        for (Row& row : rows) {
            const ProcessTime t = row.run();
            if (round > 0)
                row.timings.add(t);
        }

    std::printf("%-42s %10s %10s\n", "", "median s", "least s");
    for (const Row& row : rows) {
        if (!row.timings.valid()) {
            std::printf("%-42s failed (see %s)\n", row.label.c_str(), log.c_str());
            continue;
        }
        std::printf("%-42s %10.3f %10.3f\n", row.label.c_str(), median(row), least(row));
    }
    const std::size_t lhasaRow = bundles.size();
    const Row& ours = rows[0];
    const Row& portable = rows[1];
    const Row& lhasa = rows[lhasaRow];
    const Row& player = rows[lhasaRow + 1];
    const Row& unpackRow = rows.back();
    if (ours.timings.valid() && lhasa.timings.valid() && player.timings.valid()) {
        const double reference = median(lhasa) + median(player);
        std::printf("\nlhasa xq + player on the folder: %.3f s (least %.3f)\n", reference,
                    least(lhasa) + least(player));
        std::printf("ours / (lhasa + player): %.2f median, %.2f least (target <= 1.5)\n",
                    median(ours) / reference, least(ours) / (least(lhasa) + least(player)));
        if (portable.timings.valid())
            std::printf("portable / ours: %.2f median, %.2f least (target <= 1.3)\n",
                        median(portable) / median(ours), least(portable) / least(ours));
        if (unpackRow.timings.valid())
            std::printf("unpacking: our stub / lhasa xq: %.2f median\n",
                        median(unpackRow) / median(lhasa));
        if (bundles.size() > 2 && rows[2].timings.valid())
            std::printf("ours / baseline bundle: %.2f median, %.2f least\n",
                        median(ours) / median(rows[2]), least(ours) / least(rows[2]));
        if (bundles.size() > 2 && rows[lhasaRow + 2].timings.valid())
            std::printf("player on the folder, ours / baseline: %.2f median, %.2f least\n",
                        median(player) / median(rows[lhasaRow + 2]),
                        least(player) / least(rows[lhasaRow + 2]));
    }
    fs::remove_all(unpacked);
    return 0;
}
