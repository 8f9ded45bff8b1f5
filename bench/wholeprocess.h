#pragma once
// Timing whole processes for the benchmarks: a command started, waited for and measured from
// outside (wall-clock time from start to exit, processor time from the kernel's accounting of
// the finished child), so that our programs and other tools are compared the same way, their
// start included. Several commands run in turn, A B A B ..., so a drift in the machine's speed
// touches all of them alike; the figures quoted are the median and the least.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace slidora::bench {

struct ProcessTime {
    double wall = -1; ///< seconds; negative when the command could not start or failed
    double cpu = -1;  ///< user + system seconds
};

struct ProcessCommand {
    std::vector<std::string> argv;
    std::filesystem::path folder = ".";
    std::filesystem::path output = "/dev/null"; ///< standard output; standard error is dropped
    int cpu = -1;                               ///< the only processor it may use, or -1
    std::vector<std::pair<std::string, std::string>> environment = {}; ///< for the command only
};

inline double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

/// Runs `command` to its end and times it.
inline ProcessTime runTimed(const ProcessCommand& command) {
    std::vector<char*> args;
    for (const std::string& a : command.argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (command.cpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(command.cpu, &set);
            ::sched_setaffinity(0, sizeof set, &set);
        }
        for (const auto& [name, value] : command.environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        const int out = ::open(command.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0 || ::dup2(out, 1) < 0 || ::dup2(null, 2) < 0 ||
            ::chdir(command.folder.c_str()) != 0)
            ::_exit(127);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return {};
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return {ok ? wall : -1, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

/// Every run of one command; the figures are their median and least.
struct ProcessTimings {
    std::vector<ProcessTime> runs;
    bool failed = false;

    void add(const ProcessTime& t) {
        failed = failed || t.wall < 0;
        runs.push_back(t);
    }
    bool valid() const { return !failed && !runs.empty(); }
    double median(double ProcessTime::*field) const {
        std::vector<double> v;
        for (const ProcessTime& t : runs)
            v.push_back(t.*field);
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v[v.size() / 2];
    }
    double least(double ProcessTime::*field) const {
        double best = 1e300;
        for (const ProcessTime& t : runs)
            best = std::min(best, t.*field);
        return runs.empty() ? -1 : best;
    }
};

/// Runs the commands in turn `repeats` times, after `warmups` rounds that are not counted
/// (they fill the file cache); one ProcessTimings per command.
inline std::vector<ProcessTimings> runInTurn(const std::vector<ProcessCommand>& commands,
                                             int repeats, int warmups = 1) {
    std::vector<ProcessTimings> timings(commands.size());
    for (int round = 0; round < warmups + repeats; ++round)
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const ProcessTime t = runTimed(commands[i]);
            if (round >= warmups)
                timings[i].add(t);
        }
    return timings;
}

} // namespace slidora::bench
