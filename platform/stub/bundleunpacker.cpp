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

namespace {

lha::LhaReadOptions readOptions() {
    lha::LhaReadOptions options;
    options.maxMemberSize = static_cast<std::uint32_t>(lha::LhaArchiveWriter::MaxMemberSize);
    options.requireSafeNames = true;
    return options;
}

std::string megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

/// What the archive holds, from its headers alone.
struct ArchiveOutline {
    std::string problem;
    std::uint64_t unpackedBytes = 0;
    std::size_t members = 0;
    std::string firstName;
    std::string lastName;
    bool namedLikeBundle = false;
};

ArchiveOutline outlineArchive(std::span<const std::uint8_t> archive, const std::string& wanted,
                              const UnpackLimits& limits) {
    ArchiveOutline outline;
    lha::LhaArchiveReader reader(archive, readOptions());
    lha::LhaMemberHeader header;
    for (;;) {
        const lha::LhaReadStatus status = reader.nextHeader(header);
        if (status == lha::LhaReadStatus::End)
            break;
        if (status == lha::LhaReadStatus::Error || reader.skipData() != lha::LhaReadStatus::Member) {
            outline.problem = "the archive is damaged: " + reader.error();
            return outline;
        }
        if (++outline.members > limits.maxMembers) {
            outline.problem = "the archive holds more than " + std::to_string(limits.maxMembers) +
                              " members; no show has that many";
            return outline;
        }
        const std::string name = lha::upperCaseAscii(header.name);
        if (name == wanted) {
            if (outline.namedLikeBundle) {
                outline.problem = "the archive holds two members named " + wanted;
                return outline;
            }
            outline.namedLikeBundle = true;
        }
        if (outline.firstName.empty())
            outline.firstName = header.name;
        outline.lastName = name;
        outline.unpackedBytes += header.originalSize;
    }
    if (outline.members == 0)
        outline.problem = "the archive holds no members";
    else if (outline.lastName != ClosingMemberName)
        outline.problem = "the archive ends early (its last member, " +
                          std::string(ClosingMemberName) + ", is missing): the show is damaged";
    return outline;
}

std::string checkRoom(const ArchiveOutline& outline, std::size_t archiveBytes,
                      const std::filesystem::path& parent, const UnpackOptions& options) {
    const UnpackLimits& limits = options.limits;
    if (outline.unpackedBytes > static_cast<std::uint64_t>(archiveBytes) * limits.maxExpansion)
        return "the archive claims to unpack " + std::to_string(archiveBytes) + " bytes into " +
               std::to_string(outline.unpackedBytes) +
               " bytes, far more than any show: it is damaged or hostile";
    const std::int64_t free = options.freeSpace ? options.freeSpace(parent) : freeSpace(parent);
    if (free >= 0 && outline.unpackedBytes + limits.keepFree > static_cast<std::uint64_t>(free))
        return "the show needs " + megabytes(outline.unpackedBytes) + " in " + parent.string() +
               ", which has " + megabytes(static_cast<std::uint64_t>(free)) +
               " free; free some space or set TMPDIR to a folder with more";
    return {};
}

bool stopRequested(const UnpackOptions& options) {
    return options.stop != nullptr && *options.stop != 0;
}

} // namespace

UnpackedBundle unpackBundle(std::span<const std::uint8_t> bundle, std::string_view bundleName,
                            const std::filesystem::path& tempParent,
                            const UnpackOptions& options) {
    const BundleArchive located = locateBundleArchive(bundle);
    if (!located.ok)
        return failure(located.message);
    const std::string wanted = lha::upperCaseAscii(bundleName);
    const ArchiveOutline outline = outlineArchive(located.archive, wanted, options.limits);
    if (!outline.problem.empty())
        return failure(outline.problem);
    if (std::string problem = checkRoom(outline, located.archive.size(), tempParent, options);
        !problem.empty())
        return failure(problem);

    UnpackFolderCreation created = UnpackFolder::create(tempParent);
    if (!created.folder)
        return failure(created.message);
    UnpackedBundle result;
    result.folder = std::move(created.folder);
    result.programNamedLikeBundle = outline.namedLikeBundle;

    lha::LhaArchiveReader reader(located.archive, readOptions());
    lha::LhaMemberHeader header;
    for (;;) {
        const lha::LhaReadStatus status = reader.nextHeader(header);
        if (status == lha::LhaReadStatus::End)
            break;
        if (status == lha::LhaReadStatus::Error)
            return failure("the archive is damaged: " + reader.error());
        const bool isProgram = outline.namedLikeBundle
                                   ? lha::upperCaseAscii(header.name) == wanted
                                   : result.members.empty();
        UniqueFd file;
        if (std::string problem = result.folder->createFile(header.name, isProgram, file);
            !problem.empty())
            return failure(problem);
        std::string writeProblem;
        const lha::LhaReadStatus read =
            reader.readData([&](std::span<const std::uint8_t> chunk) {
                if (stopRequested(options))
                    return false;
                writeProblem = result.folder->append(header.name, file.get(), chunk);
                return writeProblem.empty();
            });
        if (stopRequested(options))
            return failure("stopped by a signal");
        if (!writeProblem.empty())
            return failure(writeProblem);
        if (read != lha::LhaReadStatus::Member)
            return failure("the archive is damaged: " + reader.error());
        if (std::string problem = result.folder->finish(header.name, file); !problem.empty())
            return failure(problem);
        result.members.push_back(header.name);
        if (isProgram)
            result.programName = header.name;
    }
    return result;
}

} // namespace slidora::stub
