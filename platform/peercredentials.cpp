/*
 * Asks the kernel which user is at the other end of a connected local socket and compares that
 * with this process's effective user, the system call being picked at compile time. A failed query
 * counts as a different user.
 */
#include "platform/peercredentials.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <unistd.h>
#elif defined(Q_OS_DARWIN) || defined(Q_OS_FREEBSD) || defined(Q_OS_OPENBSD) ||                \
    defined(Q_OS_NETBSD)
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace slidora {

#if defined(Q_OS_LINUX)

bool peerIsSameUser(std::intptr_t descriptor) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The returned size must match as well, so a partly filled struct is never compared.
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                     &size) != 0 ||
        size != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

#elif defined(Q_OS_DARWIN) || defined(Q_OS_FREEBSD) || defined(Q_OS_OPENBSD) ||                \
    defined(Q_OS_NETBSD)

bool peerIsSameUser(std::intptr_t descriptor) {
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(static_cast<int>(descriptor), &uid, &gid) != 0) return false;
    return uid == ::geteuid();
}

#else

bool peerIsSameUser(std::intptr_t) { return true; }

#endif

} // namespace slidora
