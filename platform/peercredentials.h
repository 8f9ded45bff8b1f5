#pragma once
// Who is at the other end of a local (Unix domain) socket.

#include <cstdint>

namespace slidora {

/// Whether the process that connected the local socket `descriptor` runs as the same user as
/// this process. On systems that cannot tell (neither SO_PEERCRED nor getpeereid), true: the
/// socket's user-only folder and permissions are then the only guard.
bool peerIsSameUser(std::intptr_t descriptor);

} // namespace slidora
