/*
 * Builds the page's widgets and converts between them and a ShowMusic value: showMusic fills them,
 * shownMusic reads them back. The list items are the page's only store of the tracks; each shows
 * the bare file name and keeps the full path under Qt::UserRole. Adding, removing and moving
 * tracks all lead to followSelection, which sets the buttons from the current row and the track
 * count. A click on the fit button is merely passed on as a signal.
 */
#include "editor/music/musicpage.h"

#include "platform/media/sounddecoder.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace slidora {

namespace {

constexpr const char* SoundFilter =
    "Sound files (*.wav *.flac *.ogg *.oga *.mp3 *.aif *.aiff *.au);;All files (*)";

QStringList chooseWithDialog(QWidget* parent) {
    return QFileDialog::getOpenFileNames(parent, "Add Music", {}, SoundFilter);
}

QDoubleSpinBox* secondsBox(QWidget* parent, const char* name) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    // The limit is kept in milliseconds while the box works in seconds.
    box->setRange(0, ShowMusic::MaxFadeMs / 1000.0);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(" s");
    return box;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// The file chooser and the refusal start out as real dialogs; setFileChooser and setRefusal swap
// them without touching the rest of the page.
MusicPage::MusicPage(QWidget* parent)
    : QWidget(parent), mChooseFiles(&chooseWithDialog),
      mRefuse([this](const QString& message) { QMessageBox::warning(this, "Music", message); }) {
    setObjectName("MusicPage");
    trackList = new QListWidget(this);
    trackList->setObjectName("trackList");
    trackList->setAccessibleName("Music tracks");
    addButton = button("&Add...", "addTrackButton", this);
    removeButton = button("&Remove", "removeTrackButton", this);
    upButton = button("U&p", "trackUpButton", this);
    downButton = button("Do&wn", "trackDownButton", this);
    volumeBox = new QSpinBox(this);
    volumeBox->setObjectName("volumeBox");
    volumeBox->setRange(0, ShowMusic::MaxVolumePercent);
    volumeBox->setSuffix(" %");
    fadeInBox = secondsBox(this, "fadeInBox");
    fadeOutBox = secondsBox(this, "fadeOutBox");
    duckBox = new QSpinBox(this);
    duckBox->setObjectName("duckBox");
    duckBox->setRange(0, ShowMusic::MaxDuckDb);
    duckBox->setSuffix(" dB");
    fitButton = button("&Fit Show to Music", "fitButton", this);
    fitNote = new QLabel(this);
    fitNote->setObjectName("fitNote");
    fitNote->setWordWrap(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {addButton, removeButton, upButton, downButton}) buttons->addWidget(b);
    buttons->addStretch();
    auto* list = new QHBoxLayout;
    list->addWidget(trackList, 1);
    list->addLayout(buttons);
    auto* form = new QFormLayout;
    form->addRow("&Volume:", volumeBox);
    form->addRow("Fade &in:", fadeInBox);
    form->addRow("Fade o&ut:", fadeOutBox);
    form->addRow("&Lower under slide sounds by:", duckBox);
    auto* note = new QLabel("The tracks play in turn from the show's start and again while it "
                            "runs on, and fade out when it ends.",
                            this);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(list, 1);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(fitButton, 0, Qt::AlignLeft);
    layout->addWidget(fitNote);

    connect(addButton, &QPushButton::clicked, this, &MusicPage::addChosenTracks);
    connect(removeButton, &QPushButton::clicked, this, &MusicPage::removeTrack);
    connect(upButton, &QPushButton::clicked, this, [this] { moveTrack(-1); });
    connect(downButton, &QPushButton::clicked, this, [this] { moveTrack(1); });
    connect(fitButton, &QPushButton::clicked, this, &MusicPage::fitRequested);
    connect(trackList, &QListWidget::currentRowChanged, this, &MusicPage::followSelection);
    // No row change has been signalled yet, so this call gives the buttons their state for the
    // empty list.
    followSelection();
}

// Reads the tracks in list order, which is the playing order. encodeName undoes the decodeName of
// showMusic, so paths return to the file system's own encoding.
ShowMusic MusicPage::shownMusic() const {
    ShowMusic music;
    for (int i = 0; i < trackList->count(); ++i)
        music.tracks.push_back(QFile::encodeName(trackList->item(i)->data(Qt::UserRole).toString()).toStdString());
    music.volumePercent = volumeBox->value();
    // Rounding matters because a decimal such as 2.3 has no exact binary form: a product of
    // 2299.9999 must give 2300, not 2299.
    music.fadeInMs = int(std::lround(fadeInBox->value() * 1000));
    music.fadeOutMs = int(std::lround(fadeOutBox->value() * 1000));
    music.duckDb = duckBox->value();
    return music;
}

// Replaces whatever the page showed before. The boxes clamp values outside their ranges and keep
// one decimal for the fades, so a fade of 1234 ms shows as 1.2 s and reads back as 1200 ms.
void MusicPage::showMusic(const ShowMusic& music) {
    trackList->clear();
    QStringList paths;
    for (const std::string& track : music.tracks) paths << QFile::decodeName(track.c_str());
    for (const QString& path : paths) {
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), trackList);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
    volumeBox->setValue(music.volumePercent);
    fadeInBox->setValue(music.fadeInMs / 1000.0);
    fadeOutBox->setValue(music.fadeOutMs / 1000.0);
    duckBox->setValue(music.duckDb);
    // The note described a fit made with the earlier contents.
    fitNote->clear();
    followSelection();
}

// Tries to open each file with the decoder before listing it. Refusals are gathered and told in
// one message after the loop, so one bad file neither stops the others nor opens a box of its own.
void MusicPage::addTracks(const QStringList& files) {
    QStringList refused;
    for (const QString& file : files) {
        const MediaResult readable =
            SoundDecoder().openFile(std::filesystem::path(QFile::encodeName(file).toStdString()));
        if (!readable.ok) {
            refused << QString("\"%1\": %2").arg(QFileInfo(file).fileName(),
                                                 QString::fromStdString(readable.message));
            continue;
        }
        // An absolute path keeps the track valid when the working directory changes.
        const QString path = QFileInfo(file).absoluteFilePath();
        auto* item = new QListWidgetItem(QFileInfo(path).fileName(), trackList);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
        // The last file accepted ends up as the current row, ready for Up and Down.
        trackList->setCurrentItem(item);
    }
    if (!refused.isEmpty())
        mRefuse((refused.size() == 1 ? "This file is not a sound that can be played and was not added:\n"
                                     : "These files are not sounds that can be played and were not added:\n") +
                refused.join('\n'));
    followSelection();
}

void MusicPage::addChosenTracks() {
    addTracks(mChooseFiles(this));
}

void MusicPage::removeTrack() {
    // takeItem passes ownership to the caller, hence the delete. With no current row it returns
    // null, and deleting null does nothing.
    delete trackList->takeItem(trackList->currentRow());
    // The view can choose its new current row while the old item is still counted, so the buttons
    // are set again once the item is gone.
    followSelection();
}

void MusicPage::moveTrack(int by) {
    const int from = trackList->currentRow();
    const int to = from + by;
    if (from < 0 || to < 0 || to >= trackList->count()) return;
    // The target counts rows after the removal: with three tracks, moving row 0 down takes it out
    // and inserts it at 1, between the other two.
    trackList->insertItem(to, trackList->takeItem(from));
    // Makes the moved track current again; the row change this signals also refreshes the buttons.
    trackList->setCurrentRow(to);
}

// Row is -1 when nothing is selected, which turns off all but the fit button. With three tracks
// and row 2, Remove and Up are on and Down is off, because 2 + 1 is not below 3.
void MusicPage::followSelection() {
    const int row = trackList->currentRow();
    removeButton->setEnabled(row >= 0);
    upButton->setEnabled(row > 0);
    downButton->setEnabled(row >= 0 && row + 1 < trackList->count());
    fitButton->setEnabled(trackList->count() > 0);
}

} // namespace slidora
