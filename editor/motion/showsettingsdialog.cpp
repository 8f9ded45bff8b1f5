/*
 * Edits the show's transition, pan-and-zoom and music in a modal dialog with two tabs. openForShow
 * is the whole round: it loads the controls from the document, runs the dialog and, on OK, writes
 * motion and music back in one step if either differs. The music page's fit request is the
 * exception, as it passes the document to fitShowToMusic while the dialog is still open.
 */
#include "editor/motion/showsettingsdialog.h"

#include "editor/document/showdocument.h"
#include "editor/motion/motionchoices.h"
#include "editor/music/musicfitcommand.h"
#include "editor/music/musicpage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace slidora {

ShowSettingsDialog::ShowSettingsDialog(ShowDocument& document, QWidget* parent)
    : QDialog(parent), mDocument(document) {
    setObjectName("ShowSettingsDialog");
    setWindowTitle("Show Settings");
    pages = new QTabWidget(this);
    pages->setObjectName("pages");
    // createMotionPage also creates transitionBox, so it has to run before the box is connected
    // below.
    pages->addTab(createMotionPage(), "M&otion");
    musicPage = new MusicPage(this);
    pages->addTab(musicPage, "&Music");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(transitionBox, &QComboBox::currentIndexChanged, this, &ShowSettingsDialog::followKind);
    connect(musicPage, &MusicPage::fitRequested, this, &ShowSettingsDialog::fitShowToShownMusic);
}

QWidget* ShowSettingsDialog::createMotionPage() {
    auto* page = new QWidget(this);
    transitionBox = new QComboBox(page);
    transitionBox->setObjectName("transitionBox");
    addTransitionKinds(*transitionBox);
    transitionTimeBox = new QDoubleSpinBox(page);
    transitionTimeBox->setObjectName("transitionTimeBox");
    transitionTimeBox->setRange(MinTransitionMs / 1000.0, MaxTransitionMs / 1000.0);
    transitionTimeBox->setSingleStep(0.1);
    transitionTimeBox->setDecimals(1);
    transitionTimeBox->setSuffix(" s");
    panZoomBox = new QComboBox(page);
    panZoomBox->setObjectName("panZoomBox");
    // Start and end frames are not offered for the whole show; they are set for a single slide in
    // MotionGroup.
    for (PanZoomMode mode : {PanZoomMode::Off, PanZoomMode::Auto})
        panZoomBox->addItem(panZoomText(mode), int(mode));

    auto* note = new QLabel("Every slide without its own choice (Image Properties, Motion) "
                            "comes in and moves like this.",
                            page);
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow("&Transition:", transitionBox);
    form->addRow("T&ime:", transitionTimeBox);
    form->addRow("&Pan and zoom:", panZoomBox);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}

void ShowSettingsDialog::fitShowToShownMusic() {
    // Uses the music as the page shows it now, which need not be in the document yet, and puts the
    // returned text beside it as the note.
    musicPage->fitNote->setText(fitShowToMusic(mDocument, musicPage->shownMusic()));
}

void ShowSettingsDialog::followKind() {
    transitionTimeBox->setEnabled(chosenKind(*transitionBox) != TransitionKind::Cut);
}

ShowMotion ShowSettingsDialog::shownMotion() const {
    ShowMotion motion;
    motion.transition.kind = chosenKind(*transitionBox);
    motion.transition.durationMs = clampTransitionMs(int(std::lround(transitionTimeBox->value() * 1000)));
    motion.panZoom = static_cast<PanZoomMode>(panZoomBox->currentData().toInt());
    return motion;
}

void ShowSettingsDialog::showMotion(const ShowMotion& motion) {
    chooseKind(*transitionBox, motion.transition.kind);
    transitionTimeBox->setValue(motion.transition.durationMs / 1000.0);
    // A mode the box does not offer selects the first row, Off.
    panZoomBox->setCurrentIndex(std::max(0, panZoomBox->findData(int(motion.panZoom))));
    // Called directly because choosing the kind that is already current emits no signal, which
    // would leave the time box in its earlier state.
    followKind();
}

bool ShowSettingsDialog::openForShow() {
    // A copy, so that after the dialog closes it still holds the values the controls were filled
    // from.
    const ShowMotion loaded = mDocument.showMotion();
    showMotion(loaded);
    musicPage->showMusic(mDocument.music());
    pages->setCurrentIndex(0);
    transitionBox->setFocus();
    if (exec() != QDialog::Accepted) return false;
    // A stored 1640 ms is shown as 1.6 and reads back as 1600; both round to 16 tenths, so the
    // check below restores 1640. Typing 1.7 gives 17 and keeps 1700.
    ShowMotion chosen = shownMotion();
    // A time shown with one decimal does not change a stored time the user left alone.
    if (std::lround(loaded.transition.durationMs / 100.0) == std::lround(chosen.transition.durationMs / 100.0))
        chosen.transition.durationMs = loaded.transition.durationMs;
    ShowMusic music = musicPage->shownMusic();
    // Fades shown with one decimal do not change stored times the user left alone.
    const ShowMusic& before = mDocument.music();
    // Each fade is checked alone, so changing one leaves the other's exact time: a stored 2040 ms
    // read back as 2000 rounds to 20 both times and stays 2040.
    if (std::lround(before.fadeInMs / 100.0) == std::lround(music.fadeInMs / 100.0))
        music.fadeInMs = before.fadeInMs;
    if (std::lround(before.fadeOutMs / 100.0) == std::lround(music.fadeOutMs / 100.0))
        music.fadeOutMs = before.fadeOutMs;
    // Compared only after the stored times are restored; otherwise rounding alone would count as a
    // change, and OK on an untouched dialog would add a step.
    if (chosen != loaded || music != before) {
        // The step lives to the end of this block, so both setters run within it.
        ShowDocument::Step step(mDocument, tr("Show Settings"));
        mDocument.setShowMotion(chosen);
        mDocument.setMusic(music);
    }
    // True means the dialog was accepted, even when nothing differed and nothing was written.
    return true;
}

} // namespace slidora
