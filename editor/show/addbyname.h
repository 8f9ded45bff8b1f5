#pragma once
// Adding pictures to the end of the show by file name: from the command line, from a second
// editor, and from files dropped on the main window or the show grid. Every adder uses one
// routine, which refuses a picture that cannot be decoded.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace slidora {

class MainWindow;
class ShowFileCommands;

/// The lower-cased name contains one of the ten picture extensions anywhere.
bool hasImageExtension(const QString& name);
/// Parameter 1 names a show document: it contains ".sdx" and the file exists.
bool namesShowDocument(const QString& name);
/// `name` cut to what a slide record holds (255 bytes, never inside a character).
QString cutToRecordPath(const QString& name);

/// Appends the picture `name` as a new image slide with its tile. True when the slide was
/// added (a picture that cannot be decoded is not). The slide joins the open step of the
/// show's edits, which makes it undoable.
bool addImageSlideByName(MainWindow& main, const QString& name);

/// The command-line step of start-up: one show document (opened by `files`), or pictures
/// 1..499.
void processCommandLine(MainWindow& main, ShowFileCommands& files, const QStringList& parameters);

/// A name from a second editor: trimmed, tested and appended. Show documents are ignored.
void receiveHandOffName(MainWindow& main, const QString& name);

/// Names dropped on the main window or the show grid, appended in drop order.
void addDroppedFiles(MainWindow& main, const QStringList& names);

} // namespace slidora
