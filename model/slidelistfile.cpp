/*
 * Reads and writes slide lists through the recordfile helpers, adding its own limits, statuses and
 * messages. Reading goes from a capped file read to parseSlideList, which checks the magic word,
 * header, count and record size in that order before it reads records, and parses the extension
 * block only behind a complete list. Writing builds all the bytes in memory and hands them to
 * replaceFile.
 */
#include "model/slidelistfile.h"

#include "model/recordfile.h"

namespace slidora {

namespace {

SlideListRead refused(SlideListStatus status, std::int32_t announced, std::string message) {
    SlideListRead read;
    read.status = status;
    read.announcedCount = announced;
    read.message = std::move(message);
    return read;
}

} // namespace

SlideListRead parseSlideList(std::span<const std::uint8_t> bytes) {
    // Tested before the header, so a short file of another kind is reported as NotSlideList and
    // not as Damaged.
    if (!recordfile::hasMagicWord(bytes))
        return refused(SlideListStatus::NotSlideList, 0,
                       "not a slide list (no \"TOLVANE\" in its first 15 bytes)");
    const auto header = recordfile::readHeader(bytes);
    if (!header) return refused(SlideListStatus::Damaged, 0, "the file ends inside its header");
    // The count is a signed number from the file. It must be bounded before the cast to size_t
    // below, where -1 would become a huge count.
    if (header->count < 0 || header->count > MaxSlideListRecords)
        return refused(SlideListStatus::BadCount, header->count,
                       "slide count " + std::to_string(header->count) + " outside 0.." +
                           std::to_string(MaxSlideListRecords));
    if (header->recordSize != static_cast<std::int32_t>(SlideRecordSize))
        return refused(SlideListStatus::BadRecordSize, header->count,
                       "record size " + std::to_string(header->recordSize) + " instead of 824");

    const auto wanted = static_cast<std::size_t>(header->count);
    SlideListRead read;
    read.announcedCount = header->count;
    read.records = recordfile::readRecords(bytes, wanted);
    // The whole records read so far are kept, but nothing after them is parsed as an extension,
    // since its start is unknown in a cut list.
    if (read.records.size() < wanted) {
        read.status = SlideListStatus::Damaged;
        read.message = "the slide list ends after " + std::to_string(read.records.size()) +
                       " of " + std::to_string(wanted) + " slides";
    } else {
        read.status = SlideListStatus::Ok;
        // With 3 slides the block starts at 23 + 3 * 824 = 2495. The subspan needs this to lie
        // within the bytes, which holds because that many whole records were just read.
        const std::size_t end = SlideListHeaderSize + read.records.size() * SlideRecordSize;
        ExtensionRead ext = parseExtensionBlock(bytes.subspan(end), read.records.size());
        read.extensionStatus = ext.status;
        read.message = std::move(ext.message);
        read.extension = std::move(ext.extension);
    }
    // Also done for a damaged list, so a record's index is valid in extension.slides too.
    read.extension.slides.resize(read.records.size());
    return read;
}

SlideListRead readSlideList(const std::filesystem::path& path) {
    auto file = recordfile::readFilePrefix(path, MaxSlideListBytes);
    if (!file.ok) return refused(SlideListStatus::ReadFailed, 0, std::move(file.message));
    return parseSlideList(file.bytes);
}

std::vector<std::uint8_t> serializeSlideList(std::span<const TSlideRecord> records,
                                             const ShowExtension& extension) {
    std::vector<std::uint8_t> bytes = recordfile::serialize(SlideListMagic, records);
    const std::vector<std::uint8_t> block = serializeExtensionBlock(extension, records.size());
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

FileWriteResult writeSlideList(const std::filesystem::path& path,
                               std::span<const TSlideRecord> records, FileSink* sink) {
    return writeSlideList(path, records, ShowExtension{}, sink);
}

FileWriteResult writeSlideList(const std::filesystem::path& path,
                               std::span<const TSlideRecord> records,
                               const ShowExtension& extension, FileSink* sink) {
    // This limit of 500 is tighter than the 1000 records the reader accepts. It is checked before
    // replaceFile is called, so a refused show leaves the path untouched.
    if (records.size() > static_cast<std::size_t>(MaxSlides))
        return {false, "Could not write " + path.string() + ": a show holds at most " +
                           std::to_string(MaxSlides) + " slides"};
    return replaceFile(path, serializeSlideList(records, extension), sink);
}

} // namespace slidora
