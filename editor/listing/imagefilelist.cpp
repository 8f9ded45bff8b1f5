#include "editor/listing/imagefilelist.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace slidora {

namespace {

bool isSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

bool endsWithSeparator(const QString& text) {
    return !text.isEmpty() && isSeparator(text.back());
}

// Names that differ only in case tie in the first comparison, so the plain one settles them:
// "A.jpg" comes before "a.jpg". Without it their order could vary between reads.
bool listedBefore(const QString& a, const QString& b) {
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

const QStringList& imageFilePatterns() {
    static const QStringList patterns{
        "*.bmp", "*.jpg", "*.pic", "*.kqp", "*.dib", "*.jif", "*.pcx", "*.png", "*.tga", "*.tif",
        // the other names cameras, phones and scanners write
        "*.jpeg", "*.jpe", "*.jfif", "*.tiff", "*.heic", "*.heif", "*.avif", "*.webp"};
    return patterns;
}

QString imageFileMask() {
    return imageFilePatterns().join(u';');
}

// Only the name is folded, so the patterns must stay in lower case: "PHOTO.JPG" becomes
// "photo.jpg" and ends with ".jpg".
bool matchesImagePattern(const QString& fileName) {
    const QString lower = fileName.toLower();
    return std::any_of(imageFilePatterns().begin(), imageFilePatterns().end(),
                       [&lower](const QString& pattern) {
                           // "*.ext": any name, even an empty one, then the extension.
                           return lower.endsWith(QStringView(pattern).mid(1));
                       });
}

QStringList listImageFiles(const QString& folder, int limit) {
    // QDir takes an empty path for the current folder, which would be listed instead.
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    // Files only (links to files count), no hidden ones; System is left out, which drops
    // devices, sockets and broken links. A link to a device still passes that filter, so each
    // name is checked to lead to a regular file (joined by hand: QDir::filePath takes a name
    // that starts with ':' for a resource path).
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort))
        if (matchesImagePattern(name) && QFileInfo(joinFolderAndName(folder, name)).isFile())
            names << name;
    std::sort(names.begin(), names.end(), listedBefore);
    // Cut after sorting, so the first names in list order stay. A negative limit gives an empty
    // list.
    if (names.size() > limit)
        names.resize(std::max(0, limit));
    return names;
}

QString joinFolderAndName(const QString& folder, const QString& name) {
    return endsWithSeparator(folder) ? folder + name : folder + u'/' + name;
}

QString fileNameOf(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path[i]))
            return path.mid(i + 1);
    return path;
}

Qt::CaseSensitivity pathCaseSensitivity() {
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

bool samePath(const QString& a, const QString& b) {
    return QString::compare(a, b, pathCaseSensitivity()) == 0;
}

// True for "/" and "C:\", but not for "C:", which has no separator.
bool isFolderRoot(const QString& folder) {
    if (folder.size() == 1)
        return isSeparator(folder[0]);
    return folder.size() == 3 && folder[1] == u':' && isSeparator(folder[2]);
}

namespace {
// Removes one separator at most, and none from a root, where it is part of the meaning.
QString withoutTrailingSeparator(QString folder) {
    if (endsWithSeparator(folder) && !isFolderRoot(folder))
        folder.chop(1);
    return folder;
}
} // namespace

QString tidyTypedFolder(const QString& typed) {
    QString folder = typed;
    // A bare "D:" means the drive's current folder on Windows, so it becomes the root "D:\", which
    // then keeps its separator.
    if (folder.size() == 2 && folder[1] == u':')
        folder += u'\\';
    return withoutTrailingSeparator(folder);
}

// "/pics/a.jpg" gives "/pics", while "/a.jpg" gives "/".
QString folderOfPickedFile(const QString& filePath) {
    const QString name = fileNameOf(filePath);
    return withoutTrailingSeparator(filePath.left(filePath.size() - name.size()));
}

int rowStartingWith(const QStringList& paths, QChar letter) {
    const QChar wanted = letter.toUpper();
    for (int row = 0; row < paths.size(); ++row) {
        const QString name = fileNameOf(paths[row]);
        if (!name.isEmpty() && name[0].toUpper() == wanted)
            return row;
    }
    return -1;
}

// The name must be passed in lower case, since only the listed names are folded here.
int rowNamed(const QStringList& paths, const QString& name) {
    for (int row = 0; row < paths.size(); ++row)
        if (fileNameOf(paths[row]).toLower() == name)
            return row;
    return -1;
}

// One name per path in the same order, so an index here is also a row of the list.
QStringList searchListNames(const QStringList& paths) {
    QStringList names;
    names.reserve(paths.size());
    for (const QString& path : paths)
        names << fileNameOf(path).toLower();
    return names;
}

} // namespace slidora
