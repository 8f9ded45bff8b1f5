#pragma once
// Writes a self-extracting bundle: a copy of the stub program followed directly by an LHA
// archive of the given files, with the run bit set. The editor's stand-alone build calls this
// with the stub shipped beside it (slidora1.dat) and the files it staged.
//
// The bundle is written under a temporary name beside the target and renamed over the target
// only when it is complete, so a failure leaves no partial file and an existing target as it
// was. Errors are returned, never thrown. Runs on the caller's thread and blocks until done.

#include "platform/lha/lhaarchivewriter.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace slidora::stub {

struct BundleMember {
    std::filesystem::path source;
    /// The name to store, upper-cased when written; empty stores the source's bare file name.
    std::string name;
};

struct BundleWriteResult {
    bool ok = false;
    std::string message; ///< why no bundle was written, when !ok
    /// One per member, in order. A source that cannot be read, or a name that is not a bare
    /// file name, is left out of the archive and its result says why; the bundle is still
    /// written (as the editor's archive component skips files it cannot open).
    std::vector<lha::LhaAppendResult> members;
};

/// The largest stub accepted; the real one is a small program.
constexpr std::uintmax_t MaxStubSize = 64u << 20;

BundleWriteResult writeSelfExtractingBundle(const std::filesystem::path& stubPath,
                                            const std::filesystem::path& targetPath,
                                            std::span<const BundleMember> members,
                                            lha::LhaWriterOptions options = {});

} // namespace slidora::stub
