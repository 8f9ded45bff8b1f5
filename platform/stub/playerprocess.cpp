/*
 * Starts the player in a forked child and waits for it in the stub, which stays alive as its
 * parent. Two pipes join them: one carries the player's standard error, the other reports only a
 * failed start. The signal handler shares two flags with this code, the signal caught last and the
 * player's process id, so a signal reaches a running player at once and one caught earlier is sent
 * on right after the fork. The handler must be installed before startPlayer(), and waitForPlayer()
 * then takes the result, reaps the child and turns its wait status into a PlayerEnd.
 */
#include "platform/stub/playerprocess.h"

#include "platform/stub/playerhandover.h"
#include "platform/stub/uniquefd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace slidora::stub {

namespace {

constexpr std::array<int, 3> TerminationSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t ErrorTailBytes = 2048;
constexpr int PollMilliseconds = 100;

// Written inside the signal handler, so both flags are volatile sig_atomic_t and the handler does
// nothing beyond assigning and kill(), which is async-signal-safe.
volatile std::sig_atomic_t caughtSignal = 0;
volatile std::sig_atomic_t playerPid = 0;

void onTerminationSignal(int signal) {
    caughtSignal = signal;
    if (playerPid > 0)
        ::kill(static_cast<pid_t>(playerPid), signal);
}

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : TerminationSignals)
        sigaddset(&set, signal);
    return set;
}

/// In the child: the dispositions the player would have had from a plain start.
void restoreSignals() {
    for (int signal : TerminationSignals) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        // Only the stub's own handler is reset. A signal that was ignored at the start stays
        // ignored, since exec keeps ignored dispositions.
        if (current.sa_handler == onTerminationSignal)
            ::signal(signal, SIG_DFL);
    }
    // Should the stub be killed outright, the player's writes to the closed pipe of its
    // standard error must fail, not end it.
    ::signal(SIGPIPE, SIG_IGN);
    // Unblocking comes after the dispositions are reset: a termination signal that arrived while
    // blocked is delivered here and must find the default action, not the stub's handler. The mask
    // would also survive exec and leave the player deaf to these signals.
    const sigset_t set = terminationSet();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

[[noreturn]] void startInChild(const PlayerStart& start, int errorPipe, int reportPipe) {
    restoreSignals();
    ::dup2(errorPipe, STDERR_FILENO);
    for (const auto& [name, value] : start.environment)
        ::setenv(name.c_str(), value.c_str(), 1);
    // The descriptor is opened close-on-exec, so the flag is cleared here, in the child alone. The
    // number stays valid after exec, so descriptor 9 is announced as "9".
    if (start.handOverFd >= 0) {
        ::fcntl(start.handOverFd, F_SETFD, 0);
        ::setenv(UnpackFdVariable, std::to_string(start.handOverFd).c_str(), 1);
    }
    // The pointers borrow the strings of `start`, which the child holds as its own copy after the
    // fork. The list must end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : start.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // A script (rather than a program) is read by its interpreter through the descriptor, so
    // it must stay open across the exec.
    ::fcntl(start.programFd, F_SETFD, 0);
    // A successful execveat() does not return, so the lines below run only when fchdir() or the
    // exec failed, and errno is saved before another call can change it.
    if (::fchdir(start.folderFd) == 0)
        ::execveat(start.programFd, "", argv.data(), environ, AT_EMPTY_PATH);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(reportPipe, &error, sizeof error);
    ::_exit(127);
}

/// Keeps the last ErrorTailBytes bytes written, passing everything on to standard error.
class ErrorTail {
public:
    /// Reads what is there; false at the end of the pipe.
    bool pump(int fd) {
        // The loop reads until the pipe is drained, so it relies on startPlayer() having made the
        // read end non-blocking. EAGAIN then means "empty for now" and returns true; on a blocking
        // descriptor this would hang while the player is silent.
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n == 0)
                return false;
            if (n < 0)
                return errno == EAGAIN || errno == EINTR;
            std::size_t done = 0;
            while (done < static_cast<std::size_t>(n)) {
                const ssize_t w = ::write(STDERR_FILENO, chunk + done, static_cast<std::size_t>(n) - done);
                if (w <= 0 && errno != EINTR)
                    break;
                done += w > 0 ? static_cast<std::size_t>(w) : 0;
            }
            mText.append(chunk, static_cast<std::size_t>(n));
            // Trimming after each chunk bounds the memory: with 2048 bytes kept and 4096 new ones,
            // the first 4096 of 6144 go.
            if (mText.size() > ErrorTailBytes)
                mText.erase(0, mText.size() - ErrorTailBytes);
        }
    }
    std::string text() const {
        std::string text = mText;
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

private:
    std::string mText;
};

/// Waits for the child, passing its standard error on meanwhile.
int waitForChild(pid_t child, int errorRead, ErrorTail& tail) {
    bool pipeOpen = true;
    for (;;) {
        int status = 0;
        // The child's end is asked for directly instead of being inferred from the end of the
        // pipe, because a process the player started may keep its standard error open long after
        // the player is gone.
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (pipeOpen)
                tail.pump(errorRead); // what it wrote last; later writers of the pipe are not awaited
            return status;
        }
        if (ended < 0 && errno != EINTR)
            return status;
        pollfd fd{errorRead, POLLIN, 0};
        // Once the pipe has ended, poll() watches no descriptor and merely sleeps for 100 ms,
        // which keeps the loop from spinning until the child can be reaped.
        if (::poll(&fd, pipeOpen ? 1 : 0, PollMilliseconds) > 0 && pipeOpen)
            pipeOpen = tail.pump(errorRead);
    }
}

} // namespace

void catchTerminationSignals() {
    for (int signal : TerminationSignals) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        if (current.sa_handler == SIG_IGN)
            continue; // started with it ignored (nohup): the player keeps ignoring it
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

int receivedSignal() {
    return caughtSignal;
}

const volatile std::sig_atomic_t* receivedSignalFlag() {
    return &caughtSignal;
}

void endBySignal(int signal) {
    ::signal(signal, SIG_DFL);
    // raise() only ends the process if the signal is not blocked; _exit() with 128 plus the number
    // (143 for SIGTERM, 15) is the fallback.
    const sigset_t set = terminationSet();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

StartedPlayer startPlayer(const PlayerStart& start) {
    StartedPlayer player;
    int errorPipe[2];
    int reportPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        player.startError = errno;
        return player;
    }
    UniqueFd errorRead(errorPipe[0]), errorWrite(errorPipe[1]);
    if (::pipe2(reportPipe, O_CLOEXEC) != 0) {
        player.startError = errno;
        return player;
    }
    UniqueFd reportRead(reportPipe[0]), reportWrite(reportPipe[1]);

    // Blocked across the fork, so a signal is either the stub's (before) or the player's.
    const sigset_t set = terminationSet();
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &set, &previous);
    const pid_t child = ::fork();
    if (child == 0)
        startInChild(start, errorWrite.get(), reportWrite.get());
    if (child < 0) {
        player.startError = errno;
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        return player;
    }
    playerPid = child;
    player.pid = child;
    // A signal caught before the block found playerPid still 0 and was not forwarded by the
    // handler, so it is sent now. The child keeps it pending until restoreSignals() unblocks it.
    if (caughtSignal != 0)
        ::kill(child, caughtSignal);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    // The stub's copies of the write ends must close before the read below: while one is open
    // here, the pipe never reaches its end and the read would wait forever.
    errorWrite.reset();
    reportWrite.reset();

    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(reportRead.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    // A successful exec closes the child's close-on-exec write end, so the read yields 0 bytes; a
    // full int is the errno of a failed start. A child ended by a signal before its exec also
    // yields 0 and counts as started.
    player.started = got != static_cast<ssize_t>(sizeof error);
    player.startError = player.started ? 0 : error;
    ::fcntl(errorRead.get(), F_SETFL, O_NONBLOCK);
    player.errorRead = std::move(errorRead);
    return player;
}

PlayerEnd waitForPlayer(StartedPlayer& player) {
    PlayerEnd end;
    end.started = player.started;
    end.startError = player.startError;
    if (player.pid < 0)
        return end;
    ErrorTail tail;
    const int status = waitForChild(player.pid, player.errorRead.get(), tail);
    // The child has been reaped, so its id may be given to another process; clearing the flag
    // stops the handler from signalling it.
    playerPid = 0;
    player.pid = -1;
    end.errorTail = tail.text();
    end.exited = WIFEXITED(status);
    end.exitCode = end.exited ? WEXITSTATUS(status) : 0;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.signalForwarded = end.signal != 0 && end.signal == caughtSignal;
    return end;
}

PlayerEnd runPlayer(const PlayerStart& start) {
    StartedPlayer player = startPlayer(start);
    return waitForPlayer(player);
}

} // namespace slidora::stub
