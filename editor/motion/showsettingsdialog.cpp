#include "editor/motion/showsettingsdialog.h"

#include "editor/document/showdocument.h"
#include "editor/motion/motionchoices.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace slidora {

ShowSettingsDialog::ShowSettingsDialog(ShowDocument& document, QWidget* parent)
    : QDialog(parent), mDocument(document) {
    setObjectName("ShowSettingsDialog");
    setWindowTitle("Show Settings");
    transitionBox = new QComboBox(this);
    transitionBox->setObjectName("transitionBox");
    addTransitionKinds(*transitionBox);
    transitionTimeBox = new QDoubleSpinBox(this);
    transitionTimeBox->setObjectName("transitionTimeBox");
    transitionTimeBox->setRange(MinTransitionMs / 1000.0, MaxTransitionMs / 1000.0);
    transitionTimeBox->setSingleStep(0.1);
    transitionTimeBox->setDecimals(1);
    transitionTimeBox->setSuffix(" s");
    panZoomBox = new QComboBox(this);
    panZoomBox->setObjectName("panZoomBox");
    for (PanZoomMode mode : {PanZoomMode::Off, PanZoomMode::Auto})
        panZoomBox->addItem(panZoomText(mode), int(mode));

    auto* note = new QLabel("Every slide without its own choice (Image Properties, Motion) "
                            "comes in and moves like this.",
                            this);
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow("&Transition:", transitionBox);
    form->addRow("T&ime:", transitionTimeBox);
    form->addRow("&Pan and zoom:", panZoomBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(transitionBox, &QComboBox::currentIndexChanged, this, &ShowSettingsDialog::followKind);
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
    panZoomBox->setCurrentIndex(std::max(0, panZoomBox->findData(int(motion.panZoom))));
    followKind();
}

bool ShowSettingsDialog::openForShow() {
    const ShowMotion loaded = mDocument.showMotion();
    showMotion(loaded);
    transitionBox->setFocus();
    if (exec() != QDialog::Accepted) return false;
    ShowMotion chosen = shownMotion();
    // A time shown with one decimal does not change a stored time the user left alone.
    if (std::lround(loaded.transition.durationMs / 100.0) == std::lround(chosen.transition.durationMs / 100.0))
        chosen.transition.durationMs = loaded.transition.durationMs;
    if (chosen != loaded) {
        ShowDocument::Step step(mDocument, tr("Show Settings"));
        mDocument.setShowMotion(chosen);
    }
    return true;
}

} // namespace slidora
