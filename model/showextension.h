#pragma once
// The extension block: what a show holds beyond its 824-byte records (its transitions,
// pan-and-zoom and music), stored after the last record of a show document (.sdx) and of a stand-alone
// show's slide list (images.sld). The documented readers take N × record size bytes and
// ignore what follows, so files with a block still open everywhere; a show that uses none of
// it is written without a block and stays byte for byte what it always was.
//
// Layout (all integers little-endian):
//
//   offset  size  content
//   0       4     "SLDX"
//   4       2     block version: 1 (see below)
//   6       2     0 (reserved; written 0, not examined)
//   8       4     L, the number of bytes of tagged entries that follow (at most
//                 MaxExtensionEntryBytes)
//   12      L     entries, back to back: a 4-character tag, a 32-bit payload length n, then
//                 n payload bytes
//
// Tags of version 1:
//   "SHOW" — the show's settings, 4 bytes: transition kind (u8), default pan-and-zoom
//            (u8: 0 off, 1 auto), transition time in milliseconds (u16, 200..5000).
//   "SLID" — the slides with a choice of their own: entry size E (u16, 19 in version 1), entry
//            count C (u16), then C entries of E bytes: slide position (u16), flags (u8: 1 own
//            transition, 2 own pan-and-zoom), transition kind (u8), transition milliseconds
//            (u16), pan-and-zoom mode (u8: 0 off, 1 auto, 2 frames), start frame and end frame
//            (3 × u16 each: centre x, centre y, scale, as fractions × 65535; read only in
//            frames mode, written as the whole picture otherwise).
//   "MUSI" — the show's music (model/showmusic.h): settings size S (u16, 6 in version 1), then
//            S bytes: volume percent (u8, 0..100), duck dB (u8, 0..40), fade-in and fade-out
//            milliseconds (u16 each, 0..30000); then the track count C (u16) and C tracks, each
//            a path length n (u16, 1..4096) and n bytes of path (UTF-8 as written; relative
//            to the document's folder or whole). Written only when the show has a track. A
//            payload that runs out early is left out whole and reported.
//
// Compatibility: a later version may add tags and may lengthen a payload or an entry (readers
// take the fields they know and skip the rest), but never changes what existing bytes mean;
// a reader takes the tags it knows from a block of any version. Tags it does not know are
// kept, in their order, and written back after its own when the show is saved (their meaning
// is their writer's: slides moved since are not followed). A block whose header or entries
// run past the end of the file, or past MaxExtensionEntryBytes, is ignored whole and reported;
// bytes after the block are ignored. Reading never throws and never reads past `bytes`.

#include "model/motion.h"
#include "model/showmusic.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace slidora {

inline constexpr std::array<char, 4> ExtensionMagic = {'S', 'L', 'D', 'X'};
constexpr std::uint16_t ExtensionVersion = 1;
constexpr std::size_t ExtensionHeaderSize = 12;
/// The most entry bytes a reader takes: far more than 500 slides need, little enough to read.
constexpr std::size_t MaxExtensionEntryBytes = std::size_t(1) << 20;
constexpr std::size_t MaxExtensionBlockBytes = ExtensionHeaderSize + MaxExtensionEntryBytes;

/// A tagged entry this reader does not know, kept whole.
struct ExtensionTag {
    std::array<char, 4> tag{};
    std::vector<std::uint8_t> payload;
    bool operator==(const ExtensionTag&) const = default;
};

/// What the block holds for a show of a given number of slides.
struct ShowExtension {
    ShowMotion show;
    /// One per slide, in show order (as many as the show has slides when read).
    std::vector<SlideMotion> slides;
    ShowMusic music;
    std::vector<ExtensionTag> unknownTags;

    /// Nothing to store: the file is written without a block.
    bool isEmpty() const;
    bool operator==(const ShowExtension&) const = default;
};

enum class ExtensionStatus {
    None,    ///< no block after the records
    Ok,
    Damaged, ///< a block that could not be read whole; nothing of it was taken
};

struct ExtensionRead {
    ExtensionStatus status = ExtensionStatus::None;
    ShowExtension extension; ///< its `slides` has `slideCount` entries whatever the status
    std::string message;     ///< what was wrong, when Damaged (or a known tag was skipped)
};

/// Reads the block at the start of `bytes` (the bytes after the last record) for a show of
/// `slideCount` slides. Bytes that do not start with "SLDX" are no block.
ExtensionRead parseExtensionBlock(std::span<const std::uint8_t> bytes, std::size_t slideCount);

/// The block for `extension`, or nothing when it is empty. Slide entries past `slideCount`
/// are not written.
std::vector<std::uint8_t> serializeExtensionBlock(const ShowExtension& extension,
                                                  std::size_t slideCount);

} // namespace slidora
