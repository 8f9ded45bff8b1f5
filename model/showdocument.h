#pragma once
// The show document (".sdx"): the header "TOLVANE rev1.00", the slide count, the record size
// 824, then the slide records exactly as held in memory, then (only when the show uses its
// transitions or pan-and-zoom, or came with tags a later version wrote) the extension block of
// model/showextension.h. Reading and writing never throw; results carry a status and a
// message. Usable from any thread (no shared state).

#include "model/filesink.h"
#include "model/showextension.h"
#include "model/sliderecord.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace slidora {

inline constexpr std::string_view ShowDocumentMagic = "TOLVANE rev1.00";
constexpr std::size_t ShowDocumentHeaderSize = 23;
/// The header and MaxSlides records.
constexpr std::size_t MaxShowDocumentBytes = ShowDocumentHeaderSize + MaxSlides * SlideRecordSize;
/// The most a reader takes from a file: the records and the largest extension block.
constexpr std::size_t MaxShowDocumentFileBytes = MaxShowDocumentBytes + MaxExtensionBlockBytes;

enum class ShowDocumentStatus {
    Ok,              ///< all announced records read (a count above 500 is cut to 500)
    Truncated,       ///< the file ends early; `records` holds the whole records before that
    NotShowDocument, ///< no "TOLVANE" in the first 15 bytes, or the file ends inside the header
    BadRecordSize,   ///< record size field other than 824; nothing read
    BadCount,        ///< negative slide count; nothing read
    ReadFailed,      ///< the file could not be opened or read
};

struct ShowDocumentRead {
    ShowDocumentStatus status = ShowDocumentStatus::ReadFailed;
    /// The slides read, at most MaxSlides; empty unless status is Ok or Truncated.
    std::vector<TSlideRecord> records;
    /// The count field as stored (0 when the header was not reached).
    std::int32_t announcedCount = 0;
    std::string message; ///< empty when Ok and nothing was cut
    /// The block after the records: read only after a whole show of at most MaxSlides
    /// records (a count above 500 puts it out of reach, and a cut file has none); `extension`
    /// has one slide entry per record read whatever the status.
    ExtensionStatus extensionStatus = ExtensionStatus::None;
    ShowExtension extension;

    bool ok() const { return status == ShowDocumentStatus::Ok; }
    /// Whether `records` is meant to be shown (Ok, or Truncated with what could be read).
    bool hasShow() const { return ok() || status == ShowDocumentStatus::Truncated; }
};

/// Reads a document from its bytes. Bytes past the announced (or the 500th) record are
/// ignored, unless they are an extension block.
ShowDocumentRead parseShowDocument(std::span<const std::uint8_t> bytes);

/// Reads the document at `path`, taking at most MaxShowDocumentFileBytes from the file. The
/// path is used as given (letter case kept). Music tracks come back as full paths, looked for
/// in the document's folder when they are not where they were stored (model/showmusic.h).
ShowDocumentRead readShowDocument(const std::filesystem::path& path);

/// The bytes of a document holding `records` (the caller keeps to MaxSlides), followed by the
/// extension block of `extension` when it is not empty.
std::vector<std::uint8_t> serializeShowDocument(std::span<const TSlideRecord> records,
                                                const ShowExtension& extension = {});

/// Saves `records` at `path` (letter case kept) through a temporary file in the same folder,
/// so a failed save leaves an existing document untouched. More than MaxSlides records are
/// refused. `sink` lets tests make the writing fail. Music tracks inside the document's folder
/// are stored relative to it.
FileWriteResult writeShowDocument(const std::filesystem::path& path,
                                  std::span<const TSlideRecord> records, FileSink* sink = nullptr);
/// The same with the show's transitions and pan-and-zoom.
FileWriteResult writeShowDocument(const std::filesystem::path& path,
                                  std::span<const TSlideRecord> records,
                                  const ShowExtension& extension, FileSink* sink = nullptr);

} // namespace slidora
