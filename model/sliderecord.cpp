/*
 * Handles the text of slide records and fills new ones. utf8SequenceLength is the base of both the
 * validity check and utf8CutLength, through which PString::assign and captionFromLines shorten
 * text at a character boundary. For display, recordTextToUtf8 passes valid UTF-8 through and
 * converts other bytes from Windows-1252.
 */
#include "model/sliderecord.h"

namespace slidora {

namespace {

/// Length of the valid UTF-8 sequence starting at `s[i]`, or 0 when none starts there.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    if (lead < 0x80) return 1;
    // Bytes 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong
    // ones, so both groups end in the 0 below.
    if (lead >= 0xC2 && lead <= 0xDF) len = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) len = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) len = 4;
    else return 0;
    // Must come before the loop, which reads up to s[i + len - 1].
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    // One-byte characters have returned by now, so a second byte exists.
    const auto second = static_cast<unsigned char>(s[i + 1]);
    if (lead == 0xE0 && second < 0xA0) return 0; // overlong
    if (lead == 0xED && second > 0x9F) return 0; // surrogates
    if (lead == 0xF0 && second < 0x90) return 0; // overlong
    if (lead == 0xF4 && second > 0x8F) return 0; // above U+10FFFF
    return len;
}

// Writes at most three bytes, so `c` must not exceed 0xFFFF; the callers pass Cp1252High entries
// or single bytes. For example, 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Windows-1252 code points for bytes 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8SequenceLength(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

} // namespace

std::size_t utf8CutLength(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    std::size_t i = 0;
    while (i < maxBytes) {
        std::size_t len = utf8SequenceLength(text, i);
        // A stray byte counts as one, so the loop moves on.
        if (len == 0) len = 1;
        // Four bytes "abé" with a limit of 3 stop at 2, because the two-byte é would end at 4.
        if (i + len > maxBytes) break;
        i += len;
    }
    return i;
}

std::string recordTextToUtf8(std::string_view bytes) {
    // Decided for the whole text: one invalid byte makes every byte count as Windows-1252, even
    // those forming valid sequences.
    if (isValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) out += ch;
        else if (b < 0xA0) appendUtf8(out, Cp1252High[b - 0x80]);
        else appendUtf8(out, b);
    }
    return out;
}

TSlideRecord newSlideRecord(std::string_view imageFile, const SlideDefaults& defaults) {
    // The zero fill also sets the gaps and string tails, which are stored with the record, and
    // leaves AudioFile and CaptionText empty.
    TSlideRecord r{};
    r.ImageFile.assign(imageFile);
    r.DelaySeconds = defaults.delaySeconds;
    r.UseAudioTime = defaults.holdSlideForAudio ? 1 : 0;
    r.ShowText = defaults.showTextOnEachSlide ? 1 : 0;
    r.TextFontName.assign("MS Sans Serif");
    r.TextFontColor = 0;
    r.TextFontSize = 8;
    r.TextFontStyle = 0;
    return r;
}

std::string captionFromLines(const std::string* lines, std::size_t count) {
    std::string caption;
    for (std::size_t i = 0; i < count; ++i) {
        caption += lines[i];
        caption += ' ';
    }
    // "One" and "Two" give "One Two ", with the last space kept.
    caption.resize(utf8CutLength(caption, 255));
    return caption;
}

} // namespace slidora
