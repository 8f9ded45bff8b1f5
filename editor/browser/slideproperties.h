#pragma once
// The fields of the image properties dialog and their conversion to and from a slide record:
// the caption's lines, its font (name, size, style bits, 0x00BBGGRR colour) and the sound.
// No widgets, so the conversion is tested on its own.
//
// Writing back changes only the fields the user changed. A field left alone keeps its bytes,
// so a record opened and confirmed without an edit stays byte for byte the same, even when
// its text is not UTF-8 (a show from the original platform) or its caption was not built from
// text-box lines.

#include "model/sliderecord.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

namespace slidora {

/// The caption's font as a slide record holds it.
struct CaptionFont {
    QString name;
    int pointSize = 8;
    std::uint8_t style = 0;  ///< FontStyleBits
    std::int32_t colour = 0; ///< 0x00BBGGRR, as stored

    bool operator==(const CaptionFont&) const = default;
};

/// The stored 0x00BBGGRR value of `colour` (its alpha is dropped).
std::int32_t colourToRecord(const QColor& colour);

/// The style bits of `font`: bold (demi-bold or heavier), italic, underline, strike-out.
std::uint8_t styleBitsOf(const QFont& font);
/// The font the caption box shows for `font`.
QFont toQFont(const CaptionFont& font);
/// Name, size and style of `font` with `colour`; a size Qt gives in pixels keeps `fallbackSize`.
CaptionFont captionFontOf(const QFont& font, std::int32_t colour, int fallbackSize);

/// What the dialog shows and edits for one slide.
struct SlideFields {
    int delaySeconds = 0;
    bool useAudioTime = false;
    bool showText = false;
    QString imageFile; ///< the path as stored (letter case kept), or "blank"
    QString audioFile; ///< trimmed path; empty for none
    QString caption;   ///< the caption box's text
    CaptionFont font;

    bool operator==(const SlideFields&) const = default;
};

/// The fields of `record`. The caption loses the one trailing space that storing its last
/// line added, so that confirming it unchanged does not lengthen it.
SlideFields fieldsFromRecord(const TSlideRecord& record);

/// The lines of a text box's text: none for an empty box, and a final line break does not
/// start another line.
QStringList captionLines(const QString& text);
/// The stored caption: every line followed by one space, cut to 255 bytes without splitting
/// a character.
std::string captionBytes(const QStringList& lines);

/// The longest caption box text, in UTF-8 bytes, whose words all survive the cut to 255
/// (only the space after the last line may be cut).
constexpr int MaxCaptionTextBytes = 255;

/// The bytes a path field stores for `path` (a file-system path): its file-system encoding,
/// trimmed of surrounding spaces.
std::string storedPath(const QString& path);
/// Whether `path` fits in a record's path field (255 bytes); a longer one would be cut and
/// name another file.
bool pathFitsRecord(const QString& path);

/// Writes the fields that differ between `edited` and `loaded` (what fieldsFromRecord gave)
/// into `record`. The delay must be 1..255 (the caller checks); the font name is cut to 32
/// bytes on a character boundary.
void writeFields(const SlideFields& edited, const SlideFields& loaded, TSlideRecord& record);

/// The sound formats the media player reads, as a file dialog's filter.
QString soundFileFilter();
/// Whether `path` ends in one of those extensions, in any letter case.
bool isSoundFileName(const QString& path);

} // namespace slidora
