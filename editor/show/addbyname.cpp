#include "editor/show/addbyname.h"

#include "editor/document/showdocument.h"
#include "editor/shell/mainwindow.h"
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

constexpr int MaxNamesConsidered = 500;

/// Why `name` is not added as a slide; empty when it is added.
QString refusalOf(const MainWindow& main, const QString& name) {
    if (name.isEmpty()) return QStringLiteral("empty name");
    if (main.document().isFull()) return QStringLiteral("the show already has 500 slides");
    if (!hasImageExtension(name)) return QStringLiteral("not a picture file name");
    if (!QFileInfo(name).isFile()) return QStringLiteral("no such file");
    return {};
}

bool qualifies(const MainWindow& main, const QString& name) {
    return refusalOf(main, name).isEmpty();
}

void updateRowCount(MainWindow& main) {
    const int count = main.document().slideCount();
    main.showGrid->setRowCount(gridRowsFor(count));
}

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
    const std::size_t n = utf8CutLength(std::string_view(bytes.constData(), bytes.size()), 255);
    return QFile::decodeName(bytes.left(static_cast<qsizetype>(n)));
}

bool addImageSlideByName(MainWindow& main, const QString& name) {
    const QByteArray bytes = QFile::encodeName(name);
    // A picture that would not decode is not added: the show stays as it was.
    return main.thumbs().MakeSlideThumb(
        {main.document(), *main.showGrid, &main},
        newSlideRecord(std::string_view(bytes.constData(), bytes.size()),
                       main.settings().value().slideDefaults()));
}

void processCommandLine(MainWindow& main, ShowFileCommands& files,
                        const QStringList& parameters) {
    if (parameters.isEmpty()) return;
    if (namesShowDocument(parameters.first())) {
        files.LoadShowFile(parameters.first());
        return;
    }
    ShowDocument::Step step(main.document(), QObject::tr("Add Pictures"));
    for (int j = 1; j <= parameters.size() && j < MaxNamesConsidered; ++j) {
        const QString name = cutToRecordPath(parameters[j - 1]);
        const QString refusal = refusalOf(main, name);
        if (!refusal.isEmpty()) {
            std::fprintf(stderr, "slidora: %s not added: %s\n", qPrintable(parameters[j - 1]),
                         qPrintable(refusal));
            continue;
        }
        if (!addImageSlideByName(main, name))
            std::fprintf(stderr, "slidora: %s not added: the picture cannot be read\n",
                         qPrintable(parameters[j - 1]));
    }
    updateRowCount(main);
}

void receiveHandOffName(MainWindow& main, const QString& received) {
    const QString name = trimSpacesAndControls(received);
    if (!qualifies(main, name)) return;
    ShowDocument::Step step(main.document(), QObject::tr("Add Handed-Over Picture"));
    addImageSlideByName(main, name);
    updateRowCount(main);
}

void addDroppedFiles(MainWindow& main, const QStringList& names) {
    ShowDocument::Step step(main.document(), QObject::tr("Add Dropped Files"));
    for (int place = 0; place < names.size() && place < MaxNamesConsidered; ++place) {
        const QString name = cutToRecordPath(names[place]);
        if (qualifies(main, name)) addImageSlideByName(main, name);
    }
    updateRowCount(main);
}

} // namespace slidora
