#pragma once
// Makes the tiles of a show that was just read, in slide order: missing pictures and sounds
// are looked for in the document's own folder, then each slide's tile is drawn and the
// progress is reported.

#include <QString>

#include <functional>

namespace slidora {

class MainWindow;

class ShowLoader {
public:
    /// `documentFolder` ends with a folder separator (or is empty).
    ShowLoader(MainWindow& main, QString documentFolder);

    /// Draws every tile; `progress` gets the number of slides done after each one.
    void run(const std::function<void(int done)>& progress);

private:
    /// The slide's picture file after repair; empty for a blank slide.
    QString repairImagePath(int position);
    void repairAudioPath(int position);

    MainWindow& mMain;
    QString mFolder;
};

} // namespace slidora
