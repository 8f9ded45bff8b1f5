#pragma once
// A portable stand-alone show carries the shared libraries its player needs beyond a desktop's
// base, and the toolkit's platform plug-in. Archive member names are stored upper-cased, but a
// library must be found under its own name, so the archive also holds RUNTIME.LST: the real
// name of each such member, one a line. After unpacking, the stub gives the members their
// names back and starts the player against the folder's own libraries.

#include "platform/stub/unpackfolder.h"

#include <string>
#include <string_view>
#include <vector>

namespace slidora::stub {

inline constexpr std::string_view RuntimeListName = "RUNTIME.LST";

/// The list's text for these file names.
std::string runtimeList(const std::vector<std::string>& fileNames);

/// The names in a list's text; lines that are not bare file names are left out.
std::vector<std::string> parseRuntimeList(std::string_view text);

struct PortableRun {
    bool portable = false;   ///< the folder holds a runtime list
    std::string message;     ///< why the runtime could not be restored; empty when it was
};

/// When the folder holds a runtime list, renames each listed member (stored upper-cased) to
/// its listed name. `members` are the names as unpacked.
PortableRun restoreRuntimeNames(UnpackFolder& folder, const std::vector<std::string>& members);

/// The environment for a player in a portable folder: the folder first on the library search
/// path, and the platform plug-in taken from the folder.
void useFolderRuntime(const std::string& folder);

} // namespace slidora::stub
