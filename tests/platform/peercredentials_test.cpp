/*
 * Checks on Linux that peerIsSameUser accepts a socket whose other end belongs to this user, and
 * refuses a plain file's handle and a connection made by another user. The first two cases need
 * one process. The last forks a child that changes its user and then connects, while the parent
 * accepts and judges the peer. On other platforms no test is compiled.
 */
#include "platform/peercredentials.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if defined(Q_OS_LINUX)
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#endif

namespace slidora {
namespace {

#if defined(Q_OS_LINUX)

/// Closes a descriptor on every path out of a test.
struct Fd {
    int value = -1;
    ~Fd() {
        // Minus one means there is nothing to close, as when no connection arrived.
        if (value >= 0) ::close(value);
    }
};

TEST(PeerCredentials, SameUserIsAccepted) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const Fd a{pair[0]}, b{pair[1]};
    EXPECT_TRUE(peerIsSameUser(a.value));
}

TEST(PeerCredentials, NotASocketIsRefused) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_FALSE(peerIsSameUser(file.handle()));
}

TEST(PeerCredentials, AnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    QTemporaryDir dir;
    // QTemporaryDir makes the folder for its owner alone; the child must pass through it as
    // another user.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("s")));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const Fd server{::socket(AF_UNIX, SOCK_STREAM, 0)};
    ASSERT_EQ(::bind(server.value, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::chmod(path.constData(), 0777), 0);
    ASSERT_EQ(::listen(server.value, 1), 0);

    // The socket listens before the fork, so the child cannot connect too early.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The group goes first, since after setuid the child may no longer change it. Exit code 2
    // means the change of user failed, 3 the connect.
    if (child == 0) {
        // Only async-signal-safe calls between fork and _exit.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ::_exit(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0
                                                                                           : 3);
    }
    // A child that fails never connects: accept only what arrives within a minute.
    pollfd incoming{server.value, POLLIN, 0};
    const bool arrived = ::poll(&incoming, 1, 60000) == 1;
    // Without a pending connection accept would block, so it is called only after poll has seen
    // one.
    const Fd accepted{arrived ? ::accept(server.value, nullptr, nullptr) : -1};
    int status = 0;
    if (!arrived) ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GE(accepted.value, 0);
    EXPECT_FALSE(peerIsSameUser(accepted.value));
}

#endif

} // namespace
} // namespace slidora
