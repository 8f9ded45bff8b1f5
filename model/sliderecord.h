#pragma once
// The 824-byte slide record, held in memory exactly as show documents and slide lists store it.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace slidora {

/// Length of the longest prefix of `text` that fits in `maxBytes` without splitting a
/// UTF-8 character (bytes that are not valid UTF-8 are counted one by one).
std::size_t utf8CutLength(std::string_view text, std::size_t maxBytes);

/// Text held in a record as it is shown: UTF-8 when the bytes are valid UTF-8, otherwise
/// the bytes taken as Windows-1252 (documents from the original platform keep their accents).
std::string recordTextToUtf8(std::string_view bytes);

/// A length-prefixed string of capacity N: one length byte, then N bytes of which the first
/// `length` carry the value. The tail past the length is kept as it is (it is part of the
/// stored record and must survive a load and save unchanged).
template <std::size_t N> struct PString {
    static_assert(N <= 255);
    std::uint8_t length;
    char bytes[N];

    std::string_view view() const { return {bytes, std::min<std::size_t>(length, N)}; }
    std::string str() const { return std::string(view()); }
    /// Stores `text` cut to N bytes, never inside a UTF-8 character.
    void assign(std::string_view text) {
        const std::size_t n = utf8CutLength(text, N);
        std::memcpy(bytes, text.data(), n);
        length = static_cast<std::uint8_t>(n);
    }
    bool empty() const { return length == 0; }
};

constexpr std::size_t SlideRecordSize = 824;
constexpr int MaxSlides = 500;
inline constexpr std::string_view BlankImage = "BLANK";

/// Caption font style bits.
enum FontStyleBits : std::uint8_t {
    FontBold = 1,
    FontItalic = 2,
    FontUnderline = 4,
    FontStrikeOut = 8,
};

#pragma pack(push, 1)
struct TSlideRecord {
    std::uint8_t Reserved[2];        ///< never interpreted, carried through load and save
    PString<255> ImageFile;          ///< full path, or exactly "BLANK"
    PString<255> AudioFile;          ///< sound path, trimmed; empty for none
    std::uint8_t DelaySeconds;
    std::uint8_t UseAudioTime;       ///< 0 or 1: keep the slide until its sound ends
    std::uint8_t ShowText;           ///< 0 or 1: the viewer shows CaptionText
    std::uint8_t Gap1[3];
    PString<32> TextFontName;
    std::uint8_t Gap2[3];
    std::int32_t TextFontColor;      ///< 0x00BBGGRR
    std::int32_t TextFontSize;       ///< points
    std::uint8_t TextFontStyle;      ///< FontStyleBits
    std::uint8_t Gap3[3];
    PString<255> CaptionText;

    bool isBlank() const { return ImageFile.view() == BlankImage; }
};
#pragma pack(pop)

static_assert(sizeof(TSlideRecord) == SlideRecordSize);
static_assert(offsetof(TSlideRecord, ImageFile) == 2);
static_assert(offsetof(TSlideRecord, AudioFile) == 258);
static_assert(offsetof(TSlideRecord, DelaySeconds) == 514);
static_assert(offsetof(TSlideRecord, UseAudioTime) == 515);
static_assert(offsetof(TSlideRecord, ShowText) == 516);
static_assert(offsetof(TSlideRecord, TextFontName) == 520);
static_assert(offsetof(TSlideRecord, TextFontColor) == 556);
static_assert(offsetof(TSlideRecord, TextFontSize) == 560);
static_assert(offsetof(TSlideRecord, TextFontStyle) == 564);
static_assert(offsetof(TSlideRecord, CaptionText) == 568);
static_assert(std::is_trivially_copyable_v<TSlideRecord>);
// Records are stored as their memory image, which is little-endian.
static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

/// The defaults a new slide takes from the user's settings.
struct SlideDefaults {
    std::uint8_t delaySeconds = 5;
    bool holdSlideForAudio = true;
    bool showTextOnEachSlide = false;
};

/// A zero-filled record initialised as a new image slide (or a blank slide for "BLANK").
TSlideRecord newSlideRecord(std::string_view imageFile, const SlideDefaults& defaults);

/// Builds the caption from the lines of a text box: every line followed by one space,
/// concatenated, cut to 255 bytes.
std::string captionFromLines(const std::string* lines, std::size_t count);

} // namespace slidora
