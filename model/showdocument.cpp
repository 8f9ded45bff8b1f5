/*
 * Turns the bytes of a show document into slide records plus their extension, and back again.
 * Reading takes a size-bounded prefix of the file, checks the header field by field, copies the
 * records and then hands what follows them to the extension parser. Writing joins the record image
 * and the extension block in memory, then passes the result to replaceFile. Music paths are made
 * full or relative only in the two functions that know the document's path; the byte-level pair
 * leaves them as stored.
 */
#include "model/showdocument.h"

#include "model/recordfile.h"

namespace slidora {

namespace {

ShowDocumentRead refused(ShowDocumentStatus status, std::int32_t announced, std::string message) {
    ShowDocumentRead read;
    read.status = status;
    read.announcedCount = announced;
    read.message = std::move(message);
    return read;
}

// Call this only once the announced records were read in full: the block's start is worked out
// from the number read, and subspan needs it to lie within the bytes. Two records put it at 23 + 2
// × 824 = 1671.
void readExtension(std::span<const std::uint8_t> bytes, ShowDocumentRead& read) {
    const std::size_t end = ShowDocumentHeaderSize + read.records.size() * SlideRecordSize;
    ExtensionRead ext = parseExtensionBlock(bytes.subspan(end), read.records.size());
    read.extensionStatus = ext.status;
    read.extension = std::move(ext.extension);
    // A damaged block leaves read.status at Ok, so the slides still show; the message and
    // extensionStatus carry the problem.
    if (!ext.message.empty()) read.message = ext.message;
}

/// The document's folder as a full path (relative music paths are taken from it).
std::filesystem::path folderOf(const std::filesystem::path& document) {
    // The error_code overload reports failure here instead of throwing. A bare "show.sdx" must be
    // made absolute first, since its own parent_path is empty.
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(document, error);
    return (error ? document : full).parent_path();
}

} // namespace

ShowDocumentRead parseShowDocument(std::span<const std::uint8_t> bytes) {
    if (!recordfile::hasMagicWord(bytes))
        return refused(ShowDocumentStatus::NotShowDocument, 0,
                       "not a show document (no \"TOLVANE\" in its first 15 bytes)");
    const auto header = recordfile::readHeader(bytes);
    // A file too short for the header holds no show at all, whatever its first bytes say.
    if (!header)
        return refused(ShowDocumentStatus::NotShowDocument, 0,
                       "not a show document (the file ends inside its header)");
    // This has to come before the cast to size_t below, where -1 would turn into a huge count.
    if (header->count < 0)
        return refused(ShowDocumentStatus::BadCount, header->count,
                       "negative slide count " + std::to_string(header->count));
    if (header->recordSize != static_cast<std::int32_t>(SlideRecordSize))
        return refused(ShowDocumentStatus::BadRecordSize, header->count,
                       "record size " + std::to_string(header->recordSize) + " instead of 824");

    // A count of 600 gives 500 wanted records, and a file holding those 500 is not Truncated.
    const auto wanted = static_cast<std::size_t>(std::min(header->count, MaxSlides));
    ShowDocumentRead read;
    read.announcedCount = header->count;
    read.records = recordfile::readRecords(bytes, wanted);
    if (read.records.size() < wanted) {
        read.status = ShowDocumentStatus::Truncated;
        read.message = "the file ends after " + std::to_string(read.records.size()) + " of " +
                       std::to_string(wanted) + " slides";
    } else {
        // Past the limit the block is not looked for: the bytes after the last record taken belong
        // to further records.
        read.status = ShowDocumentStatus::Ok;
        if (header->count > MaxSlides)
            read.message = "the document announces " + std::to_string(header->count) +
                           " slides; only the first " + std::to_string(MaxSlides) + " are read";
        else
            readExtension(bytes, read);
    }
    // Covers the cut file and the count over the limit, where no block was parsed and slides is
    // still empty.
    if (read.extension.slides.size() != read.records.size())
        read.extension.slides.resize(read.records.size());
    return read;
}

ShowDocumentRead readShowDocument(const std::filesystem::path& path) {
    auto file = recordfile::readFilePrefix(path, MaxShowDocumentFileBytes);
    if (!file.ok) return refused(ShowDocumentStatus::ReadFailed, 0, std::move(file.message));
    ShowDocumentRead read = parseShowDocument(file.bytes);
    read.extension.music = resolvedFromDocument(read.extension.music, folderOf(path));
    return read;
}

std::vector<std::uint8_t> serializeShowDocument(std::span<const TSlideRecord> records,
                                                const ShowExtension& extension) {
    std::vector<std::uint8_t> bytes = recordfile::serialize(ShowDocumentMagic, records);
    // Passing records.size() drops motions beyond the last record. An empty block appends nothing.
    const std::vector<std::uint8_t> block = serializeExtensionBlock(extension, records.size());
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

FileWriteResult writeShowDocument(const std::filesystem::path& path,
                                  std::span<const TSlideRecord> records, FileSink* sink) {
    // Saves without a block, so transitions and music of a document already at this path are not
    // carried over.
    return writeShowDocument(path, records, ShowExtension{}, sink);
}

FileWriteResult writeShowDocument(const std::filesystem::path& path,
                                  std::span<const TSlideRecord> records,
                                  const ShowExtension& extension, FileSink* sink) {
    if (records.size() > static_cast<std::size_t>(MaxSlides))
        return {false, "Could not save " + path.string() + ": a show holds at most " +
                           std::to_string(MaxSlides) + " slides"};
    // Works on a copy, so the caller's extension keeps its track paths as they were.
    ShowExtension stored = extension;
    stored.music = storedForDocument(extension.music, folderOf(path));
    return replaceFile(path, serializeShowDocument(records, stored), sink);
}

} // namespace slidora
