#pragma once
// Running the unpacked player as a child of the stub. The stub stays to remove the unpacked
// folder however the player ends (also when it cannot load its libraries, or is killed), and
// to tell the user when it could not start.
//
// The player is started from the file that was unpacked, through its open descriptor
// (execveat), never by its path: a path can be made to name another file, a descriptor cannot.
// Termination signals that reach the stub are passed on to the player. The player's standard
// error passes through the stub, which keeps its last lines to show when the player fails.

#include "platform/stub/uniquefd.h"

#include <sys/types.h>

#include <csignal>
#include <string>
#include <vector>

namespace slidora::stub {

struct PlayerStart {
    int programFd = -1;                 ///< the unpacked player, open for reading
    int folderFd = -1;                  ///< the folder it runs in
    std::vector<std::string> arguments; ///< argv, from argv[0]
    std::vector<std::pair<std::string, std::string>> environment; ///< set in the player only
    /// When not -1: the read end of the hand-over pipe (see playerhandover.h), which the player
    /// inherits and finds named in SLIDORA_UNPACK_FD.
    int handOverFd = -1;
};

struct PlayerEnd {
    bool started = false;
    int startError = 0;    ///< errno of the failed start, when !started
    bool exited = false;   ///< ended through exit(): see exitCode; else see signal
    int exitCode = 0;
    int signal = 0;
    bool signalForwarded = false; ///< the stub received `signal` and passed it on
    std::string errorTail;        ///< the last lines the player wrote to standard error
};

/// Catches SIGINT, SIGTERM and SIGHUP (those not ignored) until the process ends: the number of
/// the last one received is in receivedSignal(), and a started player is sent each of them.
void catchTerminationSignals();
/// The signal caught last, or 0.
int receivedSignal();
/// The flag catchTerminationSignals() sets, for work that stops when it is set.
const volatile std::sig_atomic_t* receivedSignalFlag();
/// Ends the process as `signal` would have, after cleaning up.
[[noreturn]] void endBySignal(int signal);

/// A player that was started (or could not be).
struct StartedPlayer {
    pid_t pid = -1;
    bool started = false;
    int startError = 0; ///< errno of the failed start, when !started
    UniqueFd errorRead; ///< the player's standard error
};

/// Starts the player; termination signals the stub receives from now on are passed to it.
StartedPlayer startPlayer(const PlayerStart& start);
/// Waits for a started player to end, passing its standard error on meanwhile.
PlayerEnd waitForPlayer(StartedPlayer& player);

/// Starts the player and waits for it to end.
PlayerEnd runPlayer(const PlayerStart& start);

} // namespace slidora::stub
