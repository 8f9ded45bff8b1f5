/*
 * Implements the search for the mark in a program's bytes and the player's wait for the stub. The
 * player first takes the descriptor from the environment, then passes it to the wait, which closes
 * it.
 */
#include "platform/stub/playerhandover.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace slidora::stub {

bool awaitsHandOver(std::span<const std::uint8_t> program) {
    const auto* mark = reinterpret_cast<const std::uint8_t*>(HandOverMark.data());
    return std::search(program.begin(), program.end(),
                       std::boyer_moore_horspool_searcher(mark, mark + HandOverMark.size())) !=
           program.end();
}

std::optional<int> takeHandOverDescriptor() {
    const char* value = std::getenv(UnpackFdVariable);
    if (value == nullptr)
        return std::nullopt;
    const std::string_view text = value;
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    // The whole value must be a number, so "7x" is refused, and 0 to 2 are left to the standard
    // streams.
    const bool number = error == std::errc() && end == text.data() + text.size() && fd > 2;
    ::unsetenv(UnpackFdVariable);
    // This also proves that the descriptor is open, since fcntl() fails otherwise.
    if (!number || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return std::nullopt;
    return fd;
}

bool awaitUnpacked(int fd, int quitFd) {
    bool unpacked = false;
    for (;;) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {quitFd, POLLIN, 0}};
        if (::poll(watched, quitFd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Looked at before the pipe, so quitting wins when both are ready.
        if (quitFd >= 0 && (watched[1].revents & (POLLIN | POLLHUP)) != 0)
            break;
        if (watched[0].revents == 0)
            continue;
        char byte = 0;
        ssize_t got = 0;
        while ((got = ::read(fd, &byte, 1)) < 0 && errno == EINTR) {
        }
        // At the end of the pipe read() returns 0, which counts as not unpacked.
        unpacked = got == 1 && byte == UnpackedByte;
        break;
    }
    ::close(fd);
    return unpacked;
}

} // namespace slidora::stub
