#pragma once
// Splitting and naming of paths held in show documents. Both '\' and '/' separate folders,
// so documents made on Windows find their pictures here too.

#include <QString>

#include <algorithm>

namespace slidora {

/// The part after the last folder separator.
QString fileNamePart(const QString& path);
/// Everything up to and including the last folder separator (empty when there is none).
QString folderPart(const QString& path);
/// The lower-cased extension of the file-name part, from its last "." on, dot included;
/// empty when the file-name part has no ".".
QString fileExtensionOf(const QString& name);
/// `name` with ".sdx" appended when it has no extension; any other extension stays.
QString withShowExtension(const QString& name);

/// The file a show document names with `storedPath`: that path when it is a file, else the
/// file of the same name in `documentFolder` (a show moved with its pictures, or made on
/// another machine); empty when neither exists. `documentFolder` ends with a separator.
QString findShowFile(const QString& documentFolder, const QString& storedPath);

/// Shortens `text` in the middle until it fits `maxWidth` as measured by `widthOf`: while the
/// text followed by "..." is too wide, the character at position length div 2 (1-based) goes;
/// then "..." is put in its place. Text that fits is returned unchanged.
template <typename WidthOf>
QString shortenInMiddle(QString text, int maxWidth, WidthOf widthOf) {
    if (widthOf(text) <= maxWidth) return text;
    // Positions are 1-based in the rule: index length div 2 is length / 2 - 1 here.
    const auto middle = [&text] { return std::max<qsizetype>(0, text.size() / 2 - 1); };
    while (!text.isEmpty() && widthOf(text + "...") > maxWidth) text.remove(middle(), 1);
    text.insert(middle(), "...");
    return text;
}

} // namespace slidora
