// The LHA codec beside other tools on one corpus: compressed size and speed of our "-lh5-"
// encoder and decoder, jlha's lh5 (jlha a0o5q: level-0 headers, method 5), lhasa's decoding
// (lhasa pq, to /dev/null) and gzip -9. Every file of the corpus folder is one member.
// Times are processor time (user + system), best of REPEATS, so that other work on the
// machine does not change the figures: our codec's in memory, the tools' as whole processes
// (for jlha that includes starting the Java machine and its compiler threads).
//   lhabench CORPUS_DIR [REPEATS]     (bench/run-lha-bench.sh makes the corpus)
#include "platform/lha/lhaarchivereader.h"
#include "platform/lha/lhaarchivewriter.h"
#include "platform/lha/lhamemberheader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace slidora::lha;
using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string quote(const std::string& text) {
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool haveTool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

/// Processor time used so far by this process, or by its finished children.
double processorTime(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// Least processor time of `repeats` runs of `work`, in seconds, counted for `who`
/// (RUSAGE_SELF or RUSAGE_CHILDREN).
template <class Work> double bestTime(int repeats, int who, Work&& work) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const double start = processorTime(who);
        work();
        best = std::min(best, processorTime(who) - start);
    }
    return std::max(best, 1e-6);
}

/// Least processor time of a shell command; negative when it fails.
double commandTime(int repeats, const std::string& command) {
    bool ok = true;
    const double t =
        bestTime(repeats, RUSAGE_CHILDREN, [&] { ok = ok && std::system(command.c_str()) == 0; });
    return ok ? t : -1;
}

struct Row {
    std::string name;
    std::size_t size = 0;
    std::size_t ours = 0;
    std::string ourMethod;
    double ourEncode = 0, ourDecode = 0;
    long jlha = -1;
    std::string jlhaMethod;
    double jlhaEncode = -1;
    double lhasaDecode = -1;
    long gzip = -1;
    double gzipEncode = -1;
};

double mbps(std::size_t bytes, double seconds) {
    return seconds > 0 ? bytes / 1e6 / seconds : 0;
}

std::string speed(std::size_t bytes, double seconds) {
    char text[32];
    if (seconds < 0)
        return "-";
    std::snprintf(text, sizeof text, "%.1f", mbps(bytes, seconds));
    return text;
}

std::string count(long value) {
    return value < 0 ? "-" : std::to_string(value);
}

Row measure(const fs::path& file, const fs::path& work, int repeats, bool jlha, bool lhasa,
            bool gzip) {
    Row row;
    row.name = file.filename().string();
    const Bytes data = readFile(file);
    row.size = data.size();

    std::string archive;
    row.ourEncode = bestTime(repeats, RUSAGE_SELF, [&] {
        std::ostringstream out;
        LhaArchiveWriter writer(out);
        const LhaAppendResult r = writer.appendMember(row.name, data, 0x586F645C);
        row.ours = r.packedSize;
        row.ourMethod = r.method;
        archive = out.str();
    });
    const Bytes archiveBytes(archive.begin(), archive.end());
    row.ourDecode = bestTime(repeats, RUSAGE_SELF, [&] {
        const LhaArchiveRead read = readLhaArchive(archiveBytes);
        if (!read.ok || read.members.size() != 1 || read.members[0].data != data) {
            std::fprintf(stderr, "%s: our archive does not read back: %s\n", row.name.c_str(),
                         read.message.c_str());
            std::exit(1);
        }
    });
    const fs::path ourArchive = work / "ours.lzh";
    writeFile(ourArchive, archiveBytes);

    if (jlha) {
        const fs::path jlhaArchive = work / "jlha.lzh";
        row.jlhaEncode = commandTime(repeats, "rm -f " + quote(jlhaArchive.string()) + " && cd " +
                                                  quote(file.parent_path().string()) +
                                                  " && jlha a0o5q " + quote(jlhaArchive.string()) +
                                                  " " + quote(row.name) + " >/dev/null 2>&1");
        const HeaderParse h = parseMemberHeader(readFile(jlhaArchive));
        if (h.status == HeaderParseStatus::Member) {
            row.jlha = h.header.packedSize;
            row.jlhaMethod = h.header.method;
        }
    }
    if (lhasa)
        row.lhasaDecode =
            commandTime(repeats, "lhasa pq " + quote(ourArchive.string()) + " >/dev/null");
    if (gzip) {
        const fs::path gz = work / "out.gz";
        row.gzipEncode =
            commandTime(repeats, "gzip -9 -c " + quote(file.string()) + " > " + quote(gz.string()));
        row.gzip = static_cast<long>(fs::file_size(gz));
    }
    return row;
}

void printRow(const Row& r) {
    std::printf("%-12s %10zu %10zu %-5s %10s %-5s %10s | %8s %8s %8s | %8s %8s\n", r.name.c_str(),
                r.size, r.ours, r.ourMethod.c_str(), count(r.jlha).c_str(), r.jlhaMethod.c_str(),
                count(r.gzip).c_str(), speed(r.size, r.ourEncode).c_str(),
                speed(r.size, r.jlhaEncode).c_str(), speed(r.size, r.gzipEncode).c_str(),
                speed(r.size, r.ourDecode).c_str(), speed(r.size, r.lhasaDecode).c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lhabench CORPUS_DIR [REPEATS]\n");
        return 2;
    }
    const fs::path corpus = argv[1];
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const bool jlha = haveTool("jlha"), lhasa = haveTool("lhasa"), gzip = haveTool("gzip");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() != ".part")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    const fs::path work =
        fs::temp_directory_path() / ("slidora-lhabench-" + std::to_string(::getpid()));
    fs::create_directories(work);

    std::printf("%-12s %10s %10s %-5s %10s %-5s %10s | %8s %8s %8s | %8s %8s\n", "file", "bytes",
                "ours", "", "jlha lh5", "", "gzip -9", "enc MB/s", "jlha", "gzip -9", "dec MB/s",
                "lhasa");
    std::printf("%-12s %10s %10s %-5s %10s %-5s %10s | %26s | %17s\n", "", "", "", "", "", "", "",
                "(MB per second of processor time)", "");
    Row total;
    total.name = "total";
    total.jlha = total.gzip = 0;
    total.jlhaEncode = total.lhasaDecode = total.gzipEncode = 0;
    std::vector<std::string> larger;
    for (const fs::path& file : files) {
        const Row r = measure(file, work, repeats, jlha, lhasa, gzip);
        printRow(r);
        total.size += r.size;
        total.ours += r.ours;
        total.ourEncode += r.ourEncode;
        total.ourDecode += r.ourDecode;
        total.jlha = r.jlha < 0 || total.jlha < 0 ? -1 : total.jlha + r.jlha;
        total.gzip = r.gzip < 0 || total.gzip < 0 ? -1 : total.gzip + r.gzip;
        total.jlhaEncode =
            r.jlhaEncode < 0 || total.jlhaEncode < 0 ? -1 : total.jlhaEncode + r.jlhaEncode;
        total.lhasaDecode =
            r.lhasaDecode < 0 || total.lhasaDecode < 0 ? -1 : total.lhasaDecode + r.lhasaDecode;
        total.gzipEncode =
            r.gzipEncode < 0 || total.gzipEncode < 0 ? -1 : total.gzipEncode + r.gzipEncode;
        if (r.jlha >= 0 && static_cast<long>(r.ours) > r.jlha)
            larger.push_back(r.name);
    }
    printRow(total);
    fs::remove_all(work);

    std::printf("\nsize:   %s\n", !jlha ? "jlha missing, not compared"
                                  : larger.empty()
                                      ? "ours <= jlha lh5 on every file: met"
                                      : "ours larger than jlha lh5 on some files: NOT met");
    for (const auto& name : larger)
        std::printf("        larger: %s\n", name.c_str());
    if (gzip)
        std::printf("encode: ours %.1f MB/s, gzip -9 %.1f MB/s: %s\n",
                    mbps(total.size, total.ourEncode), mbps(total.size, total.gzipEncode),
                    mbps(total.size, total.ourEncode) >= mbps(total.size, total.gzipEncode)
                        ? "met"
                        : "NOT met");
    if (lhasa)
        std::printf("decode: ours %.1f MB/s, 2 x lhasa %.1f MB/s: %s\n",
                    mbps(total.size, total.ourDecode), 2 * mbps(total.size, total.lhasaDecode),
                    mbps(total.size, total.ourDecode) >= 2 * mbps(total.size, total.lhasaDecode)
                        ? "met"
                        : "NOT met");
    return 0;
}
