#pragma once
// The Music page of the Show Settings dialog: the show's tracks in playing order (Add...,
// Remove, Up, Down), their volume, fade-in and fade-out, and how far they are lowered under a
// slide's own sound; and "Fit Show to Music", which asks the dialog to spread the slides' times
// over the tracks. It edits a ShowMusic value; the dialog writes it to the document on OK.
//
// A file that is not a sound this program plays is refused with its name when it is added
// (through `refuse`, so that tests can read the message). User-interface thread only.

#include "model/showmusic.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QDoubleSpinBox;

namespace slidora {

class MusicPage : public QWidget {
    Q_OBJECT
public:
    /// Picks the files to add (a file dialog by default).
    using FileChooser = std::function<QStringList(QWidget* parent)>;
    /// Tells the user why a file was not added.
    using Refusal = std::function<void(const QString& message)>;

    explicit MusicPage(QWidget* parent = nullptr);

    void setFileChooser(FileChooser chooser) { mChooseFiles = std::move(chooser); }
    void setRefusal(Refusal refuse) { mRefuse = std::move(refuse); }

    QListWidget* trackList;
    QPushButton* addButton;
    QPushButton* removeButton;
    QPushButton* upButton;
    QPushButton* downButton;
    QSpinBox* volumeBox;         ///< percent
    QDoubleSpinBox* fadeInBox;   ///< seconds
    QDoubleSpinBox* fadeOutBox;  ///< seconds
    QSpinBox* duckBox;           ///< dB
    QPushButton* fitButton;      ///< "&Fit Show to Music"
    QLabel* fitNote;             ///< what the last fit did

    ShowMusic shownMusic() const;
    void showMusic(const ShowMusic& music);

    /// Adds `files` at the end, refusing (by name) those that are no playable sound.
    void addTracks(const QStringList& files);

signals:
    void fitRequested();

private:
    void addChosenTracks();
    void removeTrack();
    void moveTrack(int by);
    void followSelection();

    FileChooser mChooseFiles;
    Refusal mRefuse;
};

} // namespace slidora
