// The LHA codec beside other tools on one corpus, whole process against whole process: our
// encoder (`lhabench pack`, one member per file, both cores) against jlha's lh5 (jlha a0o5q:
// level-0 headers, method 5) and gzip -9; our decoder (`lhabench test`: decode and check every
// member, as `lha t` does) against lhasa's `t` on the same archive. Each file's commands run in
// turn, A B C A B C ..., REPEATS times; every figure is the median (and least) wall-clock time
// of a whole process, its start included: a Java start for jlha, our own start for us.
// Processor time (user + system) is shown beside it, since our encoder uses every core.
//   lhabench CORPUS_DIR [REPEATS]     (bench/run-lha-bench.sh makes the corpora)
//   lhabench pack FILE ARCHIVE
//   lhabench test ARCHIVE
#include "platform/lha/lhaarchivereader.h"
#include "platform/lha/lhaarchivewriter.h"
#include "platform/lha/lhamemberheader.h"
#include "platform/stub/mappedfile.h"
#include "wholeprocess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace slidora::lha;
namespace bench = slidora::bench;
using Bytes = std::vector<std::uint8_t>;

/// The whole file; empty when it cannot be read.
Bytes readFile(const fs::path& path) {
    // The error_code form keeps a missing file from throwing. A missing file gives an empty
    // result, just as one of zero length does, so callers cannot tell the two apart.
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec)
        return {};
    Bytes bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Trims to what was really read: if the open fails, gcount is 0 and the result is empty, and a
    // file that shrank after its size was taken leaves no zero bytes at the end.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Runs in a child process that measure() starts and times, so the exit status is how a failure
// gets back. The flush is part of the check because buffered bytes may fail to reach the disk only
// then.
int pack(const fs::path& file, const fs::path& archive) {
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    LhaArchiveWriter writer(out);
    const LhaAppendResult appended = writer.appendFile(file);
    if (!appended.ok || !out.flush()) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), appended.message.c_str());
        return 1;
    }
    return 0;
}

// Walks the archive header by header and decodes each member into a sink that drops the bytes.
// Returns 0 only when the walk reaches the end of the archive.
int test(const fs::path& archive) {
    // Mapped, as the stub maps its bundle: no copy and no cleared buffer before decoding.
    const slidora::stub::MappedFileOpen mapped = slidora::stub::MappedFile::open(archive.string());
    if (!mapped.file) {
        std::fprintf(stderr, "%s\n", mapped.message.c_str());
        return 1;
    }
    LhaArchiveReader reader(mapped.file->bytes(), {LhaArchiveWriter::MaxMemberSize, true});
    LhaMemberHeader header;
    LhaReadStatus status;
    // When readData fails, the break leaves status at Member, which is not End, so a bad member
    // body takes the same error path below as a bad header.
    while ((status = reader.nextHeader(header)) == LhaReadStatus::Member)
        if (reader.readData([](std::span<const std::uint8_t>) { return true; }) !=
            LhaReadStatus::Member)
            break;
    if (status != LhaReadStatus::End) {
        std::fprintf(stderr, "%s: %s\n", archive.c_str(), reader.error().c_str());
        return 1;
    }
    return 0;
}

// Asks the shell, whose exit status is 0 when the name is found. The name goes into the command
// text unquoted, so pass plain fixed words.
bool haveTool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

using bench::ProcessCommand;
using bench::ProcessTime;
using bench::ProcessTimings;

// One timed command line. An encoder and a decoder may share a label ("ours" is both), so only
// label and decodes together identify a command.
struct Command {
    std::string label;
    bool decodes = false;
    ProcessCommand process;
    ProcessTimings timings;

    std::string role() const { return (decodes ? "decode " : "encode ") + label; }
};

// output takes the child's standard output. Commands that write their own archive leave it at
// /dev/null, while gzip -c needs a real file there.
Command encoder(std::string label, std::vector<std::string> argv, fs::path folder,
                fs::path output = "/dev/null") {
    return {std::move(label), false, {std::move(argv), std::move(folder), std::move(output)}, {}};
}

Command decoder(std::string label, std::vector<std::string> argv, fs::path folder) {
    return {std::move(label), true, {std::move(argv), std::move(folder)}, {}};
}

void runInTurn(std::vector<Command>& commands, int repeats) {
    std::vector<ProcessCommand> processes;
    for (const Command& c : commands)
        processes.push_back(c.process);
    // Timings come back in the order the processes were given, so the index alone joins them to
    // their commands.
    const std::vector<ProcessTimings> timings = bench::runInTurn(processes, repeats);
    for (std::size_t i = 0; i < commands.size(); ++i)
        commands[i].timings = timings[i];
}

// In jlha and gzip, -1 means there is no figure, which sizeText() prints as "-".
struct FileResult {
    std::string name;
    std::size_t size = 0;
    std::size_t ours = 0;
    std::string ourMethod;
    long jlha = -1;
    std::string jlhaMethod;
    long gzip = -1;
    std::vector<Command> commands;
};

// Reads the header at the very start of the archive, so it gives the size of the first member
// only; that is enough for archives of one file. Without a valid header it returns -1 and leaves
// *method as it was.
long memberPackedSize(const fs::path& archive, std::string* method) {
    const HeaderParse h = parseMemberHeader(readFile(archive));
    if (h.status != HeaderParseStatus::Member)
        return -1;
    *method = h.header.method;
    return static_cast<long>(h.header.packedSize);
}

// The work files have the same names for each corpus file and are overwritten by the next call, so
// the packed sizes must be read before this returns.
FileResult measure(const fs::path& self, const fs::path& file, const fs::path& work, int repeats,
                   bool jlha, bool lhasa, bool gzip) {
    FileResult r;
    r.name = file.filename().string();
    r.size = static_cast<std::size_t>(fs::file_size(file));
    const fs::path ours = work / "ours.lzh", theirs = work / "jlha.lzh", gz = work / "out.gz";
    const fs::path folder = file.parent_path();
    // Encoders first, then decoders of the archive our encoder wrote.
    std::vector<Command> encoders = {
        encoder("ours", {self.string(), "pack", file.string(), ours.string()}, folder)};
    // Inside sh -c, $0 is the archive and $1 the file name, which is relative because the command
    // runs in the file's folder. The old archive is removed first because the "a" command adds to
    // an existing one, so later repeats would do different work. The shell's start and the rm
    // count in jlha's time.
    if (jlha)
        encoders.push_back(encoder(
            "jlha",
            {"sh", "-c", "rm -f \"$0\" && exec jlha a0o5q \"$0\" \"$1\"", theirs.string(), r.name},
            folder));
    if (gzip)
        encoders.push_back(encoder("gzip -9", {"gzip", "-9", "-c", file.string()}, folder, gz));
    runInTurn(encoders, repeats);
    std::vector<Command> decoders = {
        decoder("ours", {self.string(), "test", ours.string()}, folder)};
    if (lhasa)
        decoders.push_back(decoder("lhasa", {"lhasa", "t", ours.string()}, folder));
    runInTurn(decoders, repeats);
    r.ours = static_cast<std::size_t>(memberPackedSize(ours, &r.ourMethod));
    if (jlha)
        r.jlha = memberPackedSize(theirs, &r.jlhaMethod);
    if (gzip)
        r.gzip = static_cast<long>(fs::file_size(gz));
    r.commands = std::move(encoders);
    r.commands.insert(r.commands.end(), decoders.begin(), decoders.end());
    return r;
}

std::string sizeText(long value) {
    return value < 0 ? "-" : std::to_string(value);
}

// The rate uses the unpacked size for encoders and decoders alike, so they can be compared:
// 50,000,000 bytes with a median of 2 s prints 25.0 MB/s in both directions.
void printFile(const FileResult& r) {
    std::printf("%-40s %10zu %10zu %-5s %10s %-5s %10s\n", r.name.c_str(), r.size, r.ours,
                r.ourMethod.c_str(), sizeText(r.jlha).c_str(), r.jlhaMethod.c_str(),
                sizeText(r.gzip).c_str());
    for (const Command& c : r.commands) {
        if (!c.timings.valid()) {
            std::printf("    %-24s failed\n", c.role().c_str());
            continue;
        }
        std::printf("    %-24s wall median %7.3f s (least %7.3f)  cpu median %7.3f s  %7.1f MB/s\n",
                    c.role().c_str(), c.timings.median(&ProcessTime::wall),
                    c.timings.least(&ProcessTime::wall), c.timings.median(&ProcessTime::cpu),
                    static_cast<double>(r.size) / 1e6 / c.timings.median(&ProcessTime::wall));
    }
}

/// Sum over the files of one command's median time, by its role and label.
double totalMedian(const std::vector<FileResult>& results, bool decodes, const std::string& label,
                   double ProcessTime::*field) {
    double total = 0;
    for (const FileResult& r : results)
        for (const Command& c : r.commands) {
            if (c.decodes == decodes && c.label == label) {
                // One failed command spoils the whole sum: leaving its file out would make the
                // total time too short for the full corpus size that rate() divides.
                if (!c.timings.valid())
                    return -1;
                total += c.timings.median(field);
            }
        }
    return total;
}

// Measures the files one after another, printing each result as it comes, then judges the totals.
// Tools that are not installed are left out of the runs and of the comparisons.
int runCorpus(const fs::path& self, const fs::path& corpus, int repeats) {
    const bool jlha = haveTool("jlha"), lhasa = haveTool("lhasa"), gzip = haveTool("gzip");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus))
        if (entry.is_regular_file() && entry.path().extension() != ".part")
            files.push_back(entry.path());
    // A directory iterator promises no order; sorting gives the same table order on each run.
    std::sort(files.begin(), files.end());
    // The process id in the name keeps two benchmarks running at once from overwriting each
    // other's archives.
    const fs::path work =
        fs::temp_directory_path() / ("slidora-lhabench-" + std::to_string(::getpid()));
    fs::create_directories(work);

    std::printf("corpus %s: %zu files; every command a whole process, %d runs each, in turn\n",
                corpus.c_str(), files.size(), repeats);
    std::printf("%-40s %10s %10s %-5s %10s %-5s %10s\n", "file", "bytes", "ours", "", "jlha lh5",
                "", "gzip -9");
    std::vector<FileResult> results;
    std::size_t totalSize = 0;
    std::vector<std::string> larger;
    for (const fs::path& file : files) {
        results.push_back(measure(self, file, work, repeats, jlha, lhasa, gzip));
        const FileResult& r = results.back();
        printFile(r);
        std::fflush(stdout);
        totalSize += r.size;
        // Equal sizes count as met. With ours at 1005 bytes and jlha at 1000, the file is listed
        // with "(5 bytes)".
        if (r.jlha >= 0 && static_cast<long>(r.ours) > r.jlha)
            larger.push_back(r.name + " (" + std::to_string(static_cast<long>(r.ours) - r.jlha) +
                             " bytes)");
    }
    fs::remove_all(work);

    // Total corpus bytes over summed median seconds: 200,000,000 bytes in 4 s gives 50 MB/s. The
    // -1 of a failed command and the 0 of no matching command both come out as 0, without a
    // division by zero.
    const auto rate = [&](double s) {
        return s > 0 ? static_cast<double>(totalSize) / 1e6 / s : 0;
    };
    std::printf("\nsize:   %s\n", !jlha ? "jlha missing, not compared"
                                  : larger.empty()
                                      ? "ours <= jlha lh5 on every file: met"
                                      : "ours larger than jlha lh5 on some files: NOT met");
    for (const auto& name : larger)
        std::printf("        larger: %s\n", name.c_str());
    const double ourEncode = totalMedian(results, false, "ours", &ProcessTime::wall);
    std::printf("encode: ours %.1f MB/s wall (%.1f MB/s of processor time)\n", rate(ourEncode),
                rate(totalMedian(results, false, "ours", &ProcessTime::cpu)));
    if (jlha)
        std::printf("        jlha %.1f MB/s wall\n",
                    rate(totalMedian(results, false, "jlha", &ProcessTime::wall)));
    if (gzip) {
        const double gzipEncode = totalMedian(results, false, "gzip -9", &ProcessTime::wall);
        std::printf("        gzip -9 %.1f MB/s wall (%.1f MB/s of processor time): %s\n",
                    rate(gzipEncode),
                    rate(totalMedian(results, false, "gzip -9", &ProcessTime::cpu)),
                    rate(ourEncode) >= rate(gzipEncode) ? "met" : "NOT met");
    }
    // The verdict compares unrounded rates: with lhasa at 60 MB/s, ours must reach 120.
    if (lhasa) {
        const double ourDecode = totalMedian(results, true, "ours", &ProcessTime::wall);
        const double lhasaDecode = totalMedian(results, true, "lhasa", &ProcessTime::wall);
        std::printf("decode: ours %.1f MB/s wall, lhasa %.1f MB/s, 2 x lhasa %.1f: %s\n",
                    rate(ourDecode), rate(lhasaDecode), 2 * rate(lhasaDecode),
                    rate(ourDecode) >= 2 * rate(lhasaDecode) ? "met" : "NOT met");
    }
    return 0;
}

} // namespace

// One program plays both parts: started on a corpus it is the benchmark, which starts the same
// executable again with "pack" or "test" as the commands to time.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pack" && argc == 4)
        return pack(argv[2], argv[3]);
    if (mode == "test" && argc == 3)
        return test(argv[2]);
    // A wrong number of arguments after pack or test ends here instead of being taken for a corpus
    // folder. A folder with such a name can be given as ./pack.
    if (argc < 2 || mode == "pack" || mode == "test") {
        std::fprintf(stderr,
                     "usage: lhabench CORPUS_DIR [REPEATS] | pack FILE ARCHIVE | test ARCHIVE\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number, and the max raises that to one run, so there is
    // at least one timing to take a median from.
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    // The resolved absolute path of this executable still works when the children run in the
    // corpus folder, where a relative argv[0] might not.
    return runCorpus(fs::canonical("/proc/self/exe"), argv[1], repeats);
}
