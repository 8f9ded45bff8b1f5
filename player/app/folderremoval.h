#pragma once
// Removing the folder a stand-alone show was unpacked into once the player has ended. The
// player's own program file lies in that folder, so the removal runs in a small shell script,
// "remove.bat", started detached: it waits until the player's process is gone, removes the
// folder and then itself. The folder's path reaches the script as an argument, never inside
// its text, so no character of the path can change what the script runs.

#include "platform/stub/unpackfolder.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace slidora::player {

inline constexpr const char* RemovalScriptName = "remove.bat";

/// True only for a folder the stub unpacked: named "~XXXXXXX.TMP" (seven upper-case hex
/// digits), directly inside `temporaryParent`, a real folder (not a link) owned by this user.
/// A folder of the user's whose path merely contains ".tmp" is not one.
bool isUnpackedShowFolder(const std::filesystem::path& folder,
                          const std::filesystem::path& temporaryParent = stub::temporaryFolder());

/// The script's text: three lines, as a POSIX shell runs them with the arguments
/// (process id, folder): wait for the process to end and remove the folder; an empty line;
/// remove the script itself.
std::string removalScript();

/// When `folder` is an unpacked show folder, writes the script into that folder (the stub makes
/// it the current folder; writing there never replaces a file of the user's) and starts it
/// detached for process `pid`. Returns whether the removal was started; every failure is
/// silent (the folder then stays, as it would where no removal command exists).
bool scheduleFolderRemoval(const std::filesystem::path& folder, pid_t pid,
                           const std::filesystem::path& temporaryParent = stub::temporaryFolder());

} // namespace slidora::player
