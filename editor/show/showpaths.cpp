/*
 * Splits stored paths at either kind of separator and finds the file a document names, first where
 * it says, then beside the document.
 */
#include "editor/show/showpaths.h"

#include <QFileInfo>

namespace slidora {

namespace {
qsizetype lastSeparator(const QString& path) {
    // Gives -1 without a separator, so the callers' + 1 yields 0: "trip.sdx" is all name, with an
    // empty folder.
    return std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
}
} // namespace

QString fileNamePart(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString folderPart(const QString& path) { return path.left(lastSeparator(path) + 1); }

QString fileExtensionOf(const QString& name) {
    const QString file = fileNamePart(name);
    const qsizetype dot = file.lastIndexOf('.');
    return dot < 0 ? QString() : file.mid(dot).toLower();
}

QString withShowExtension(const QString& name) {
    return fileExtensionOf(name).isEmpty() ? name + ".sdx" : name;
}

QString findShowFile(const QString& documentFolder, const QString& storedPath) {
    if (QFileInfo(storedPath).isFile()) return storedPath;
    const QString beside = documentFolder + fileNamePart(storedPath);
    return QFileInfo(beside).isFile() ? beside : QString();
}

} // namespace slidora
