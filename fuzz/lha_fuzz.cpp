// Feeds arbitrary bytes to the LHA archive reader (the self-extracting stub's unpacker) and
// checks what it hands out: members no larger than the limit, of the size their header states,
// with safe names; every fault reported with a message. When the input is an archive that
// reads back whole, writing its members again and reading that gives the same members.
#include "platform/lha/lhaarchivereader.h"
#include "platform/lha/lhaarchivewriter.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

constexpr std::uint32_t MaxMemberSize = 1u << 20;
/// Archives are written again only up to this many bytes in all, to keep runs quick.
constexpr std::size_t MaxRewriteBytes = 1u << 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace slidora::lha;
    LhaReadOptions options;
    options.maxMemberSize = MaxMemberSize;
    const LhaArchiveRead read = readLhaArchive({data, size}, options);
    check(read.ok || !read.message.empty());
    for (const LhaMember& m : read.members) {
        check(m.data.size() == m.header.originalSize);
        check(m.data.size() <= MaxMemberSize);
        check(isSafeMemberName(m.header.name));
        check(m.header.method == MethodLh5 || m.header.method == MethodStored);
    }
    if (!read.ok || read.members.empty())
        return 0;
    std::size_t total = 0;
    for (const LhaMember& m : read.members)
        total += m.data.size();
    if (total > MaxRewriteBytes)
        return 0;

    std::ostringstream out;
    LhaArchiveWriter writer(out);
    for (const LhaMember& m : read.members) {
        const LhaAppendResult appended =
            writer.appendMember(m.header.name, m.data, m.header.dosTime, m.header.attributes);
        check(appended.ok); // read names are safe and fit a header, so they are written again
    }
    const std::string bytes = out.str();
    const LhaArchiveRead again = readLhaArchive(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, options);
    check(again.ok && again.members.size() == read.members.size());
    for (std::size_t i = 0; i < read.members.size(); ++i)
        check(again.members[i].data == read.members[i].data);
    return 0;
}
