#pragma once
// The message a starting editor sends to the running one for each of its command-line
// parameters: one length-prefixed name in a fixed 256-byte block. No toolkit: shared by the
// sender, the receiver and their tests.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace slidora {

/// Every hand-off payload has exactly this size, whatever the length of its name.
inline constexpr std::size_t HandOffPayloadSize = 256;

/// Longest name a payload holds; longer names are cut (never inside a UTF-8 character).
inline constexpr std::size_t HandOffMaxNameBytes = 255;

/// The payload for `name`: byte 0 = length n, bytes 1..n = the name, the rest zero.
/// Always HandOffPayloadSize bytes.
std::string encodeHandOffPayload(std::string_view name);

/// The name held in `payload` (its first byte gives the length; bytes after it are ignored),
/// or nothing when `payload` is not exactly HandOffPayloadSize bytes.
std::optional<std::string> decodeHandOffPayload(std::string_view payload);

} // namespace slidora
