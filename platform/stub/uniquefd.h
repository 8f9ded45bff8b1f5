#pragma once
// Owns a POSIX file descriptor and closes it when it goes out of scope.

#include <unistd.h>

#include <utility>

namespace slidora::stub {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : mFd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            mFd = std::exchange(other.mFd, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return mFd; }
    bool valid() const { return mFd >= 0; }
    /// Closes the descriptor now and reports whether the close succeeded (a failed close can
    /// mean that written data did not reach the file).
    bool close() { return ::close(std::exchange(mFd, -1)) == 0; }
    void reset() {
        if (mFd >= 0)
            ::close(std::exchange(mFd, -1));
    }

private:
    int mFd = -1;
};

} // namespace slidora::stub
