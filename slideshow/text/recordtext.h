#pragma once
// Reading a slide record's text fields for display: paths, captions and the caption's font and
// colour as the properties dialog, the viewer, printing and the tiles all show them.

#include "model/sliderecord.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace slidora {

/// The path a record's bytes name (file names are bytes; on this system they are UTF-8).
inline QString recordPath(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

/// Record text (UTF-8, or Windows-1252 from the original platform) as a string.
inline QString recordText(std::string_view bytes) {
    return QString::fromStdString(recordTextToUtf8(bytes));
}

/// A stored caption colour, 0x00BBGGRR; one with high bits set is a system colour of the
/// original platform, shown as black.
inline QColor captionColour(std::int32_t stored) {
    const auto value = static_cast<std::uint32_t>(stored);
    if ((value & 0xFF000000u) != 0) return QColor(Qt::black);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

/// The caption font a record names: its size (8 points when none is stored) kept to
/// 1..144 points, so a damaged record cannot ask for a font of a million points, and the
/// style bits for bold, italic, underline and strike-out.
inline QFont captionFont(const QString& name, int pointSize, int styleBits) {
    constexpr int DefaultPoints = 8, MinPoints = 1, MaxPoints = 144;
    QFont font(name);
    font.setPointSize(std::clamp(pointSize > 0 ? pointSize : DefaultPoints, MinPoints, MaxPoints));
    font.setBold((styleBits & FontBold) != 0);
    font.setItalic((styleBits & FontItalic) != 0);
    font.setUnderline((styleBits & FontUnderline) != 0);
    font.setStrikeOut((styleBits & FontStrikeOut) != 0);
    return font;
}

} // namespace slidora
