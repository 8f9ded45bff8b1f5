#pragma once
// Helpers of the stub tests: bundles made from the real stub at test time, a stand-in player
// that records how it was started, and running a bundle in a sandbox with its own TMPDIR.

#include "lhatestsupport.h"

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

} // namespace slidora::stub::test
