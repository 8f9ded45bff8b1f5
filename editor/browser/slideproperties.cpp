/*
 * Converts between a slide's stored record and the values a user edits, and keeps the conversions
 * for fonts, colours, captions and paths in one place. fieldsFromRecord loads a set of fields; the
 * caller edits a copy and passes both to writeFields, which stores only what differs. That
 * comparison matters because loading is lossy: it trims the audio path and drops a trailing
 * caption space, and an untouched field must keep its original bytes.
 */
#include "editor/browser/slideproperties.h"

#include "slideshow/text/recordtext.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <vector>

namespace slidora {

namespace {

// Lower case and without the dot, because isSoundFileName compares them with a lower-cased suffix.
constexpr std::array<const char*, 6> SoundExtensions = {"wav", "flac", "ogg", "oga", "opus", "mp3"};

bool isBlankName(std::string_view imageFile) {
    // std::equal reads as many characters from BlankImage as the name has, so the lengths must
    // match first. Only the name's ASCII letters are raised, which requires BlankImage itself to
    // be upper case.
    if (imageFile.size() != BlankImage.size())
        return false;
    return std::equal(imageFile.begin(), imageFile.end(), BlankImage.begin(),
                      [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 32 : a) == b; });
}

} // namespace

std::int32_t colourToRecord(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    // Red sits in the lowest byte and alpha is dropped: red 255, green 128, blue 0 gives 255 + 128
    // * 256 = 33023.
    return std::int32_t(std::uint32_t(rgb.red()) | std::uint32_t(rgb.green()) << 8 |
                        std::uint32_t(rgb.blue()) << 16);
}

std::uint8_t styleBitsOf(const QFont& font) {
    std::uint8_t bits = 0;
    // The record has a single bold bit, so every weight from DemiBold up becomes bold and Medium
    // does not.
    if (font.weight() >= QFont::DemiBold)
        bits |= FontBold;
    if (font.italic())
        bits |= FontItalic;
    if (font.underline())
        bits |= FontUnderline;
    if (font.strikeOut())
        bits |= FontStrikeOut;
    return bits;
}

QFont toQFont(const CaptionFont& caption) {
    return captionFont(caption.name, caption.pointSize, caption.style);
}

CaptionFont captionFontOf(const QFont& font, std::int32_t colour, int fallbackSize) {
    // pointSize() is -1 for a font sized in pixels; the fallback keeps that out of the record.
    return {font.family(), font.pointSize() > 0 ? font.pointSize() : fallbackSize,
            styleBitsOf(font), colour};
}

SlideFields fieldsFromRecord(const TSlideRecord& record) {
    SlideFields f;
    f.delaySeconds = record.DelaySeconds;
    f.useAudioTime = record.UseAudioTime != 0;
    f.showText = record.ShowText != 0;
    f.imageFile = isBlankName(record.ImageFile.view()) ? QStringLiteral("blank")
                                                       : recordPath(record.ImageFile.view());
    f.audioFile = recordPath(record.AudioFile.view()).trimmed();
    f.caption = recordText(record.CaptionText.view());
    // Removes one space at most, so a caption ending in two keeps one.
    if (f.caption.endsWith(' '))
        f.caption.chop(1);
    f.font = {recordText(record.TextFontName.view()), record.TextFontSize, record.TextFontStyle,
              record.TextFontColor};
    return f;
}

QStringList captionLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QStringList lines = text.split('\n');
    // A final line break ends the last line instead of starting another: "a\nb\n" gives two lines,
    // and "\n" gives one empty line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::string captionBytes(const QStringList& lines) {
    std::vector<std::string> bytes;
    bytes.reserve(std::size_t(lines.size()));
    for (const QString& line : lines)
        bytes.push_back(line.toStdString());
    return captionFromLines(bytes.data(), bytes.size());
}

std::string storedPath(const QString& path) {
    return QFile::encodeName(path.trimmed()).toStdString();
}

bool pathFitsRecord(const QString& path) {
    // Counts encoded bytes after trimming, not characters: 200 letters of two bytes each make 400
    // and do not fit.
    return storedPath(path).size() <= 255;
}

// The image file is not written here. Both field sets must stem from the same record, or a real
// change could look like none.
void writeFields(const SlideFields& edited, const SlideFields& loaded, TSlideRecord& record) {
    // A changed delay is held to 1 to 255 before narrowing to a byte, so 300 becomes 255 and 0
    // becomes 1. A stored 0 survives if the field was not edited.
    if (edited.delaySeconds != loaded.delaySeconds)
        record.DelaySeconds = std::uint8_t(std::clamp(edited.delaySeconds, 1, 255));
    if (edited.useAudioTime != loaded.useAudioTime)
        record.UseAudioTime = edited.useAudioTime;
    if (edited.showText != loaded.showText)
        record.ShowText = edited.showText;
    if (edited.audioFile != loaded.audioFile)
        record.AudioFile.assign(storedPath(edited.audioFile));
    if (edited.caption != loaded.caption)
        record.CaptionText.assign(captionBytes(captionLines(edited.caption)));
    const CaptionFont& font = edited.font;
    if (font.name != loaded.font.name)
        record.TextFontName.assign(font.name.toStdString());
    if (font.pointSize != loaded.font.pointSize)
        record.TextFontSize = font.pointSize;
    if (font.style != loaded.font.style)
        record.TextFontStyle = font.style;
    if (font.colour != loaded.font.colour)
        record.TextFontColor = font.colour;
}

QString soundFileFilter() {
    QStringList patterns;
    for (const char* ext : SoundExtensions)
        patterns << QStringLiteral("*.") + ext;
    return QStringLiteral("Sound files (%1)").arg(patterns.join(' '));
}

bool isSoundFileName(const QString& path) {
    // suffix() takes the part after the last dot, so "a.b.MP3" matches and a name without a dot
    // does not. The file is not opened.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return std::any_of(SoundExtensions.begin(), SoundExtensions.end(),
                       [&](const char* ext) { return suffix == QLatin1String(ext); });
}

} // namespace slidora
