// Feeds arbitrary bytes to the reader of the single-instance hand-off, as the running editor
// receives them from a local socket: cut into 256-byte payloads, each decoded. Checks: a
// payload of any other size is refused; a name is the payload's bytes after its length byte
// and never longer than the most a payload holds; a decoded name sent again arrives the same.
#include "platform/handoffpayload.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace slidora;
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    // A short or long read is never a payload.
    check(!decodeHandOffPayload(stream.substr(0, HandOffPayloadSize - 1)));
    if (size > HandOffPayloadSize) check(!decodeHandOffPayload(stream));

    for (std::size_t at = 0; at + HandOffPayloadSize <= size; at += HandOffPayloadSize) {
        const std::string_view payload = stream.substr(at, HandOffPayloadSize);
        const std::optional<std::string> name = decodeHandOffPayload(payload);
        check(name.has_value());
        check(name->size() <= HandOffMaxNameBytes);
        check(payload.substr(1, name->size()) == *name);

        const std::string again = encodeHandOffPayload(*name);
        check(again.size() == HandOffPayloadSize);
        const std::optional<std::string> back = decodeHandOffPayload(again);
        check(back == name);
    }
    // Whatever name is sent, the payload has its size and decodes to a prefix of the name.
    const std::string sent = encodeHandOffPayload(stream);
    check(sent.size() == HandOffPayloadSize);
    const std::optional<std::string> received = decodeHandOffPayload(sent);
    check(received && stream.starts_with(*received));
    check(received->size() == std::min(size, HandOffMaxNameBytes) ||
          (size > HandOffMaxNameBytes && received->size() > HandOffMaxNameBytes - 4));
    return 0;
}
