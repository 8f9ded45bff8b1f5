#pragma once
// The hand-over between the stub and a player it starts before the show is wholly unpacked.
//
// The player's own start (the toolkit, its connection to the display) takes as long as
// unpacking a large show, so the stub starts the player as soon as the player's program and the
// libraries it loads are out and the loader has found them all, while the image data is still
// being written. Such a player waits, before it touches the show, on a descriptor the stub gives
// it in SLIDORA_UNPACK_FD: one byte UnpackedByte when every member is out and checked; the end of
// the pipe without it when unpacking failed or was stopped (the player then ends quietly and the
// stub tells the user why).
//
// The stub starts a player early only when the program carries HandOverMark, so a player
// without it (an older one, or any other program) is started as before, once everything is
// out. The bundle's format is the same either way.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

/// The mark, as a literal, for the player's program to carry (see HandOverMark).
#define SLIDORA_PLAYER_HANDOVER_MARK "slidora-player:waits-for-unpack-on-SLIDORA_UNPACK_FD:1"

namespace slidora::stub {

inline constexpr const char* UnpackFdVariable = "SLIDORA_UNPACK_FD";
inline constexpr std::string_view HandOverMark = SLIDORA_PLAYER_HANDOVER_MARK;
inline constexpr char UnpackedByte = 'Y';

/// Whether a program's bytes carry HandOverMark.
bool awaitsHandOver(std::span<const std::uint8_t> program);

// ---- The player's side

/// The descriptor the stub gave, taken out of the environment (so that nothing the player
/// starts inherits the variable) and closed on exec; none when the player was not started
/// early.
std::optional<int> takeHandOverDescriptor();

/// Waits until the stub says the show is out (true) or that it never will be (false), or until
/// `quitFd` (-1 for none) becomes readable (false). Closes `fd`.
bool awaitUnpacked(int fd, int quitFd);

} // namespace slidora::stub
