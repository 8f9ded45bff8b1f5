#pragma once
// Helpers of the stub tests: bundles made from the real stub at test time, a stand-in player
// that records how it was started, and running a bundle in a sandbox with its own TMPDIR.

#include "lhatestsupport.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace slidora::stub::test {

using lha::test::Bytes;

/// The stub program as built (slidora1.dat).
std::filesystem::path stubProgram();
Bytes stubBytes();

/// A shell script that writes its working folder, its own path and each argument on a line of
/// the file named by $SLIDORA_STUB_RECORD, then exits with status 7.
Bytes standInPlayer();
constexpr int StandInExitCode = 7;

/// One archive member written as the stub reads it, with `name` stored exactly as given (no
/// upper-casing or name check), method "-lh0-".
Bytes storedMember(const std::string& name, const Bytes& contents);

/// Writes `bytes` to `path` with the run bit.
void writeProgram(const std::filesystem::path& path, const Bytes& bytes);

struct RunResult {
    int exitCode = -1; ///< -1 when killed by a signal or not started
    std::string standardError;
};

/// Runs `program` with `arguments` and the current environment plus `environment`.
RunResult runProgram(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& environment);

/// The names in `folder`, sorted.
std::vector<std::string> listFolder(const std::filesystem::path& folder);

} // namespace slidora::stub::test
