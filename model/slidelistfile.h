#pragma once
// The slide list of a stand-alone show ("images.sld"): the header "TOLVANE rev1.01", the
// slide count, the record size 824, then one record per slide as the builder rewrote it
// (ImageFile holds "BLANK" or the decimal offset of the image in images.dat; AudioFile a bare
// file name), then the show's transitions and pan-and-zoom in the same extension block a show
// document carries (model/showextension.h), when it has any. The builder writes it; the
// player reads it. Errors are returned as data.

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

inline constexpr std::string_view SlideListMagic = "TOLVANE rev1.01";
inline constexpr std::string_view SlideListFileName = "images.sld";
/// The player's slide array holds this many records; longer lists are refused.
constexpr int MaxSlideListRecords = 1000;
constexpr std::size_t SlideListHeaderSize = 23;
constexpr std::size_t MaxSlideListBytes =
    SlideListHeaderSize + MaxSlideListRecords * SlideRecordSize + MaxExtensionBlockBytes;

enum class SlideListStatus {
    Ok,            ///< every announced record read
    Damaged,       ///< the file ends early; `records` holds the whole records before that
    NotSlideList,  ///< the first 15 bytes do not contain "TOLVANE"
    BadRecordSize, ///< record size field other than 824; nothing read
    BadCount,      ///< count negative or above 1000; nothing read
    ReadFailed,    ///< the file could not be opened or read
};

struct SlideListRead {
    SlideListStatus status = SlideListStatus::ReadFailed;
    /// At most MaxSlideListRecords; empty unless status is Ok or Damaged.
    std::vector<TSlideRecord> records;
    std::int32_t announcedCount = 0; ///< the count field as stored (0 before the header)
    std::string message;             ///< empty when Ok
    /// The block after a whole list (none after a damaged one); one slide entry per record.
    ExtensionStatus extensionStatus = ExtensionStatus::None;
    ShowExtension extension;

    bool ok() const { return status == SlideListStatus::Ok; }
    /// A short list: the player treats the show as damaged instead of playing empty records.
    bool damaged() const { return status == SlideListStatus::Damaged; }
};

SlideListRead parseSlideList(std::span<const std::uint8_t> bytes);

/// Reads at most MaxSlideListBytes from `path`.
SlideListRead readSlideList(const std::filesystem::path& path);

/// The bytes of a slide list holding `records` as given (the builder has rewritten them),
/// followed by the extension block of `extension` when it is not empty.
std::vector<std::uint8_t> serializeSlideList(std::span<const TSlideRecord> records,
                                             const ShowExtension& extension = {});

/// Writes `records` at `path` through a temporary file in the same folder. More than
/// MaxSlides records are refused: a show never has more.
FileWriteResult writeSlideList(const std::filesystem::path& path,
                               std::span<const TSlideRecord> records, FileSink* sink = nullptr);
FileWriteResult writeSlideList(const std::filesystem::path& path,
                               std::span<const TSlideRecord> records,
                               const ShowExtension& extension, FileSink* sink = nullptr);

} // namespace slidora
