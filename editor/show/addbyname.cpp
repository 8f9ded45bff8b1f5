/*
 * Filters file names from three outside sources and appends those that pass as slides. Each route
 * runs refusalOf() first, then addByName() within an open step of the document, and fits the
 * grid's rows once at the end. The command line reports refusals on stderr, while hand-offs and
 * drops skip them silently.
 */
#include "editor/show/addbyname.h"

#include "editor/document/showdocument.h"
#include "editor/document/showgridmodel.h"
#include "editor/shell/editorsettings.h"
#include "editor/show/gridgeometry.h"
#include "editor/show/showfilecommands.h"
#include "editor/show/slidethumbs.h"
#include "model/sliderecord.h"
#include "platform/table/tiletable.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace slidora {

namespace {

// Limits the names looked at, refused ones included, not the slides added.
constexpr int MaxNamesConsidered = 500;

// Covers tabs, line ends and NUL as well as the space; a no-break space (U+00A0) is kept.
bool isTrimmedAway(QChar c) { return c.unicode() <= ' '; }

QString trimSpacesAndControls(const QString& name) {
    qsizetype begin = 0, end = name.size();
    while (begin < end && isTrimmedAway(name[begin])) ++begin;
    while (end > begin && isTrimmedAway(name[end - 1])) --end;
    return name.mid(begin, end - begin);
}

} // namespace

bool hasImageExtension(const QString& name) {
    // ".tif" also finds ".tiff", ".jpe" also ".jpeg".
    static const char* const extensions[] = {".bmp", ".kqp", ".jpg",  ".pic",  ".dib",
                                             ".jif", ".pcx", ".png",  ".tga",  ".tif",
                                             ".jpe", ".jfif", ".heic", ".heif", ".avif",
                                             ".webp"};
    // A name such as "a.png.txt" passes too, so decoding has the last word on what is a picture.
    const QString lower = name.toLower();
    for (const char* ext : extensions)
        if (lower.contains(QLatin1String(ext))) return true;
    return false;
}

bool namesShowDocument(const QString& name) {
    return name.toLower().contains(".sdx") && QFileInfo(name).isFile();
}

QString cutToRecordPath(const QString& name) {
    const QByteArray bytes = QFile::encodeName(name);
    // The limit counts encoded bytes, not characters, so the name is encoded before it is
    // measured.
    const std::size_t n = utf8CutLength(std::string_view(bytes.constData(), bytes.size()), 255);
    return QFile::decodeName(bytes.left(static_cast<qsizetype>(n)));
}

bool SlideAdder::addByName(const QString& name) {
    const QByteArray bytes = QFile::encodeName(name);
    // A picture that would not decode is not added: the show stays as it was.
    return mThumbs.makeSlideThumb(mShow,
                                  newSlideRecord(std::string_view(bytes.constData(), bytes.size()),
                                                 mSettings.value().slideDefaults()));
}

// The disk is asked last, after the tests that need only the name and the show. Callers repeat
// this for each name, because every added slide can fill the show.
QString SlideAdder::refusalOf(const QString& name) const {
    if (name.isEmpty())
        return QStringLiteral("empty name");
    if (mShow.document.isFull())
        return QStringLiteral("the show already has 500 slides");
    if (!hasImageExtension(name))
        return QStringLiteral("not a picture file name");
    if (!QFileInfo(name).isFile())
        return QStringLiteral("no such file");
    return {};
}

void SlideAdder::updateRowCount() {
    mShow.cells.fitRowsToSlides();
}

void SlideAdder::processCommandLine(ShowFileCommands& files, const QStringList& parameters) {
    if (parameters.isEmpty()) return;
    // Only the first parameter is tested for a show; when it is one, the others are ignored and no
    // step is opened.
    if (namesShowDocument(parameters.first())) {
        files.loadShowFile(parameters.first());
        return;
    }
    // One step around the loop makes all the pictures a single undoable edit.
    ShowDocument::Step step(mShow.document, QObject::tr("Add Pictures"));
    for (int j = 1; j <= parameters.size() && j < MaxNamesConsidered; ++j) {
        // The cut name is what gets tested and added, so an overlong path is refused unless the
        // shortened one exists. Messages print the parameter as given.
        const QString name = cutToRecordPath(parameters[j - 1]);
        const QString refusal = refusalOf(name);
        if (!refusal.isEmpty()) {
            std::fprintf(stderr, "slidora: %s not added: %s\n", qPrintable(parameters[j - 1]),
                         qPrintable(refusal));
            continue;
        }
        if (!addByName(name))
            std::fprintf(stderr, "slidora: %s not added: the picture cannot be read\n",
                         qPrintable(parameters[j - 1]));
    }
    updateRowCount();
}

void SlideAdder::receiveHandOffName(const QString& received) {
    const QString name = trimSpacesAndControls(received);
    // Returning before the step opens keeps a refused name out of the edits altogether.
    if (!refusalOf(name).isEmpty())
        return;
    ShowDocument::Step step(mShow.document, QObject::tr("Add Handed-Over Picture"));
    addByName(name);
    updateRowCount();
}

void SlideAdder::addDroppedFiles(const QStringList& names) {
    ShowDocument::Step step(mShow.document, QObject::tr("Add Dropped Files"));
    for (int place = 0; place < names.size() && place < MaxNamesConsidered; ++place) {
        const QString name = cutToRecordPath(names[place]);
        if (refusalOf(name).isEmpty())
            addByName(name);
    }
    updateRowCount();
}

} // namespace slidora
