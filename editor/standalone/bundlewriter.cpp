#include "editor/standalone/bundlewriter.h"

#include "platform/stub/bundlewriter.h"

#include <vector>

namespace slidora {

BundleResult writeBundleWithStub(const std::filesystem::path& target,
                                 const std::filesystem::path& stub,
                                 std::span<const BundleMember> members) {
    std::vector<stub::BundleMember> packed;
    packed.reserve(members.size());
    for (const BundleMember& member : members) packed.push_back({member.source, member.name});
    const stub::BundleWriteResult written = stub::writeSelfExtractingBundle(stub, target, packed);
    if (!written.ok) return {false, written.message};
    // The build staged every member itself: one that could not be packed is a failure here,
    // not a file to leave out.
    for (std::size_t i = 0; i < written.members.size(); ++i)
        if (!written.members[i].ok)
            return {false, "cannot pack " + members[i].source.string() + ": " +
                               written.members[i].message};
    return {true, {}};
}

} // namespace slidora
