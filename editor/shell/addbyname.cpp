/*
 * Adds image slides to the show from file names that arrive on the command line, through a
 * hand-off or by a drop. Each name passes qualifies() and then addImageSlideByName(), which
 * appends the record and makes its thumbnail. The grid's row count is brought up to date once,
 * after the last name. The command line replaces the current show, or loads a show document
 * instead; the other two routes add to what is there.
 */
#include "editor/shell/addbyname.h"

#include "editor/shell/mainwindow.h"
#include "editor/show/showfilecommands.h"
#include "editor/show/slidethumbs.h"
#include "model/sliderecord.h"
#include "platform/table/tiletable.h"

#include <QFile>
#include <QFileInfo>

namespace slidora {

namespace {

constexpr int MaxNamesConsidered = 500;

bool qualifies(const MainWindow& main, const QString& name) {
    // The cheap tests come first and the file system is asked last. Fullness is tested anew for
    // each name, so a long list stops adding once the show is full.
    return !name.isEmpty() && !main.Show.isFull() && hasImageExtension(name) &&
           QFileInfo(name).isFile();
}

void updateRowCount(MainWindow& main) {
    const int count = main.Show.SlideCount;
    // Five slides to a row, rounded up: 10 slides give 2 rows, 11 give 2 + 1 = 3, none give 0.
    main.showGrid->setRowCount(count / 5 + (count % 5 != 0 ? 1 : 0));
}

bool isTrimmedAway(QChar c) { return c.unicode() <= ' '; }

QString trimSpacesAndControls(const QString& name) {
    // A name of nothing but blanks ends with begin equal to end and gives an empty string, which
    // qualifies() turns down.
    qsizetype begin = 0, end = name.size();
    while (begin < end && isTrimmedAway(name[begin])) ++begin;
    while (end > begin && isTrimmedAway(name[end - 1])) --end;
    return name.mid(begin, end - begin);
}

} // namespace

bool hasImageExtension(const QString& name) {
    static const char* const extensions[] = {".bmp", ".kqp", ".jpg", ".pic", ".dib",
                                             ".jif", ".pcx", ".png", ".tga", ".tif"};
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
    // The limit of 255 counts encoded bytes, not characters, so an accented letter may use up two
    // of them.
    const std::size_t n = utf8CutLength(std::string_view(bytes.constData(), bytes.size()), 255);
    return QFile::decodeName(bytes.left(static_cast<qsizetype>(n)));
}

bool addImageSlideByName(MainWindow& main, const QString& name) {
    // The count before appending is also the index the new slide will get.
    const int k = main.Show.SlideCount;
    const QByteArray bytes = QFile::encodeName(name);
    if (!main.Show.append(newSlideRecord(std::string_view(bytes.constData(), bytes.size()),
                                         main.AppSettings.slideDefaults())))
        return false;
    main.thumbs().MakeSlideThumb(main.gridView(), k);
    return main.Show.SlideCount > k;
}

void processCommandLine(MainWindow& main, const QStringList& parameters) {
    if (parameters.isEmpty()) return;
    if (namesShowDocument(parameters.first())) {
        main.showCommands()->LoadShowFile(parameters.first());
        return;
    }
    // Reached only with at least one parameter; the old slides go even if no name turns out to
    // qualify.
    main.Show.clear();
    for (int j = 1; j <= parameters.size() && j < MaxNamesConsidered; ++j) {
        const QString name = cutToRecordPath(parameters[j - 1]);
        if (qualifies(main, name)) addImageSlideByName(main, name);
    }
    updateRowCount(main);
}

void receiveHandOffName(MainWindow& main, const QString& received) {
    const QString name = trimSpacesAndControls(received);
    if (!qualifies(main, name)) return;
    addImageSlideByName(main, name);
    updateRowCount(main);
}

void addDroppedFiles(MainWindow& main, const QStringList& names) {
    for (int place = 0; place < names.size() && place < MaxNamesConsidered; ++place) {
        const QString name = cutToRecordPath(names[place]);
        if (qualifies(main, name)) addImageSlideByName(main, name);
    }
    updateRowCount(main);
}

} // namespace slidora
