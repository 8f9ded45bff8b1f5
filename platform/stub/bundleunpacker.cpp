#include "platform/stub/bundleunpacker.h"

#include "platform/lha/lhaarchivereader.h"
#include "platform/lha/lhaarchivewriter.h"
#include "platform/lha/lhamemberheader.h"
#include "platform/stub/elfimageend.h"

namespace slidora::stub {

namespace {

UnpackedBundle failure(std::string message) {
    UnpackedBundle result;
    result.message = std::move(message);
    return result;
}

} // namespace

BundleArchive locateBundleArchive(std::span<const std::uint8_t> bundle) {
    BundleArchive result;
    const ElfImageEnd image = findElfImageEnd(bundle);
    if (!image.ok) {
        result.message = "the program file is damaged: " + image.message;
        return result;
    }
    if (image.end >= bundle.size()) {
        result.message = "no archive is appended to the program";
        return result;
    }
    result.ok = true;
    result.archive = bundle.subspan(static_cast<std::size_t>(image.end));
    return result;
}

UnpackedBundle unpackBundle(std::span<const std::uint8_t> bundle, std::string_view bundleName,
                            const std::filesystem::path& tempParent) {
    const BundleArchive located = locateBundleArchive(bundle);
    if (!located.ok)
        return failure(located.message);

    UnpackFolderCreation created = UnpackFolder::create(tempParent);
    if (!created.folder)
        return failure(created.message);
    UnpackedBundle result;
    result.folder = std::move(created.folder);

    const std::string wanted = lha::upperCaseAscii(bundleName);
    lha::LhaReadOptions options;
    options.maxMemberSize = static_cast<std::uint32_t>(lha::LhaArchiveWriter::MaxMemberSize);
    options.requireSafeNames = true;
    lha::LhaArchiveReader reader(located.archive, options);
    for (;;) {
        // One member at a time: a bundle can hold far more than should sit in memory at once.
        lha::LhaMember member;
        const lha::LhaReadStatus status = reader.next(member);
        if (status == lha::LhaReadStatus::End)
            break;
        if (status == lha::LhaReadStatus::Error)
            return failure("the archive is damaged: " + reader.error());
        const bool isProgram = lha::upperCaseAscii(member.header.name) == wanted;
        if (isProgram && !result.programName.empty())
            return failure("the archive holds two members named " + wanted);
        if (std::string problem =
                result.folder->writeFile(member.header.name, member.data, isProgram);
            !problem.empty())
            return failure(problem);
        result.members.push_back(member.header.name);
        if (isProgram)
            result.programName = member.header.name;
    }
    if (result.programName.empty())
        return failure("the archive holds no member named " + wanted);
    return result;
}

} // namespace slidora::stub
