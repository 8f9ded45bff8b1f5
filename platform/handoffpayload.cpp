/*
 * Packs a name behind a length byte into a fixed-size block and unpacks it again; names of up to
 * 255 bytes come back unchanged.
 */
#include "platform/handoffpayload.h"

#include "model/sliderecord.h"

namespace slidora {

std::string encodeHandOffPayload(std::string_view name) {
    const std::size_t n = utf8CutLength(name, HandOffMaxNameBytes);
    std::string payload(HandOffPayloadSize, '\0');
    payload[0] = static_cast<char>(static_cast<unsigned char>(n));
    // Replaces n bytes by n bytes, so the block keeps its size and zero tail.
    payload.replace(1, n, name.substr(0, n));
    return payload;
}

std::optional<std::string> decodeHandOffPayload(std::string_view payload) {
    if (payload.size() != HandOffPayloadSize) return std::nullopt;
    // n <= 255 always fits: the block has 255 bytes after the length byte.
    const std::size_t n = static_cast<unsigned char>(payload[0]);
    return std::string(payload.substr(1, n));
}

} // namespace slidora
