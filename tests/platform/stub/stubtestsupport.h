#pragma once
// Helpers of the stub tests: bundles made from the real stub at test time, a stand-in player
// that records how it was started, and running a bundle in a sandbox with its own TMPDIR.

#include "lhatestsupport.h"
#include "tempdir.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace slidora::stub::test {

using lha::test::Bytes;

/// The stub program as built (slidora1.dat).
std::filesystem::path stubProgram();
Bytes stubBytes();

/// A shell script that writes its working folder, its own path and each argument on a line of
/// the file named by $SLIDORA_STUB_RECORD, and $TMPDIR to that name + ".tmpdir", then exits
/// with status 7.
Bytes standInPlayer();
constexpr int StandInExitCode = 7;

/// A shell script that writes `message` to standard error and exits with status `code`.
Bytes failingPlayer(const std::string& message, int code);

/// One archive member written as the stub reads it, with `name` stored exactly as given (no
/// upper-casing or name check), method "-lh0-".
Bytes storedMember(const std::string& name, const Bytes& contents);

/// Writes `bytes` to `path` with the run bit.
void writeProgram(const std::filesystem::path& path, const Bytes& bytes);

struct RunResult {
    int exitCode = -1; ///< -1 when killed by a signal or not started
    int signal = 0;    ///< the signal that ended it
    bool timedOut = false;
    long maxResidentKb = 0; ///< the most memory the program was seen to hold
    std::string standardError;
};

struct RunOptions {
    std::filesystem::path workingFolder; ///< empty: the test's own
    /// Called every few milliseconds while the program runs, with its process number.
    std::function<void(pid_t)> whileRunning;
    std::chrono::seconds deadline{60}; ///< then the program is killed and timedOut set
};

/// Runs `program` with `arguments` and the current environment plus `environment`.
RunResult runProgram(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& environment,
                     const RunOptions& options = {});

/// The names in `folder`, sorted.
std::vector<std::string> listFolder(const std::filesystem::path& folder);

/// The lines of a text file.
std::vector<std::string> readLines(const std::filesystem::path& path);
/// "~", seven upper-case hexadecimal digits, ".TMP".
bool isTempFolderName(const std::string& name);
/// The permission bits of `path`.
mode_t modeOf(const std::filesystem::path& path);
/// `parts` one after another.
Bytes join(std::initializer_list<Bytes> parts);

/// A test's own folders: the temporary folder bundles unpack into (TMPDIR), a folder for
/// bundles, one for the files they are made of, and the record a stand-in player writes.
class StubSandbox {
public:
    StubSandbox();
    std::filesystem::path tempFolder() const { return mDir.path("tmp"); }
    std::filesystem::path bundleFolder() const { return mDir.path("out"); }
    std::filesystem::path recordFile() const { return mDir.path("record.txt"); }
    /// Writes a source file of a bundle.
    std::filesystem::path source(const std::string& name, const Bytes& contents) const;
    /// Runs `bundle` with TMPDIR the temporary folder and SLIDORA_STUB_RECORD the record file.
    RunResult run(const std::filesystem::path& bundle, const std::vector<std::string>& arguments = {},
                  const RunOptions& options = {}) const;
    std::filesystem::path root() const { return mDir.path(""); }

private:
    imaging::test::TempDir mDir;
};

} // namespace slidora::stub::test
