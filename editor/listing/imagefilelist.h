#pragma once
// The image list's file rules without widgets: which files a folder lists (the picture
// patterns, plain files only, sorted without regard to letter case, at most 500), how a
// listed path is built, how typed and chosen folder texts are tidied, and the lookups the
// keyboard and the find dialog make in the list.
//
// Paths keep the letter case the file system gives them; only the pattern and name tests
// look at lower-cased names. Both '\' and '/' count as folder separators.

#include <QString>
#include <QStringList>

namespace slidora {

/// The most files the image list shows; later files in sort order are left out.
inline constexpr int MaxListedFiles = 500;

/// "*.bmp;*.jpg;*.pic;*.kqp;*.dib;*.jif;*.pcx;*.png;*.tga;*.tif" and the other names of the
/// same formats and of phone photos: "*.jpeg;*.jpe;*.jfif;*.tiff;*.heic;*.heif;*.avif;*.webp".
QString imageFileMask();

/// The picture patterns, "*.bmp" to "*.webp".
const QStringList& imageFilePatterns();

/// Whether `fileName` (a name, not a path) matches one of the patterns; the letter case
/// of the name does not matter.
bool matchesImagePattern(const QString& fileName);

/// The listed files of `folder`: names of plain files (no folders, no hidden files, no
/// devices or broken links) that match a pattern, sorted by name without regard to letter
/// case (names equal but for case in code-point order), and at most `limit` of them.
/// An unreadable or missing folder lists nothing.
QStringList listImageFiles(const QString& folder, int limit = MaxListedFiles);

/// `folder`, a separator unless it already ends with one, and `name`.
QString joinFolderAndName(const QString& folder, const QString& name);

/// The part of `path` after its last separator.
QString fileNameOf(const QString& path);

/// Whether the file system tells these two paths apart by letter case only (not on Linux).
Qt::CaseSensitivity pathCaseSensitivity();
bool samePath(const QString& a, const QString& b);

/// A root folder, whose trailing separator is part of its name: "/", "\" or "X:\".
bool isFolderRoot(const QString& folder);

/// The folder text `typed` made tidy: a bare drive "X:" becomes "X:\"; a trailing
/// separator is dropped unless the folder is a root.
QString tidyTypedFolder(const QString& typed);

/// The folder of a file picked in the select images dialog, without its trailing separator
/// unless it is a root.
QString folderOfPickedFile(const QString& filePath);

/// The first row whose file name starts with `letter`, compared upper-cased; -1 when none.
int rowStartingWith(const QStringList& paths, QChar letter);

/// The first row whose lower-cased file name equals `name` exactly; -1 when none.
int rowNamed(const QStringList& paths, const QString& name);

/// The names the find dialog lists: the lower-cased file names of `paths`, in order.
QStringList searchListNames(const QStringList& paths);

} // namespace slidora
