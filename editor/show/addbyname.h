#pragma once
// Adding pictures to the end of the show by file name: from the command line, from a second
// editor, and from files dropped on the main window or the show grid. Every adder uses one
// routine, which refuses a picture that cannot be decoded.

#include "editor/show/slidethumbs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace slidora {

class EditorSettings;
class ShowFileCommands;

/// The lower-cased name contains one of the ten picture extensions anywhere.
bool hasImageExtension(const QString& name);
/// Parameter 1 names a show document: it contains ".sdx" and the file exists.
bool namesShowDocument(const QString& name);
/// `name` cut to what a slide record holds (255 bytes, never inside a character).
QString cutToRecordPath(const QString& name);

/// Appends pictures named from outside to `show`'s document, with their tiles made by
/// `thumbs` and the slide defaults of `settings`.
class SlideAdder {
public:
    SlideAdder(ShowGridView show, SlideThumbs& thumbs, const EditorSettings& settings)
        : mShow(show), mThumbs(thumbs), mSettings(settings) {}

    /// Appends the picture `name` as a new image slide with its tile. True when the slide
    /// was added (a picture that cannot be decoded is not). The slide joins the open step of
    /// the show's edits, which makes it undoable.
    bool addByName(const QString& name);

    /// The command-line step of start-up: one show document (opened by `files`), or
    /// pictures 1..499.
    void processCommandLine(ShowFileCommands& files, const QStringList& parameters);

    /// A name from a second editor: trimmed, tested and appended. Show documents are ignored.
    void receiveHandOffName(const QString& name);

    /// Names dropped on the main window or the show grid, appended in drop order.
    void addDroppedFiles(const QStringList& names);

private:
    /// Why `name` is not added as a slide; empty when it is added.
    QString refusalOf(const QString& name) const;
    void updateRowCount();

    ShowGridView mShow;
    SlideThumbs& mThumbs;
    const EditorSettings& mSettings;
};

} // namespace slidora
