/*
 * Shows the preferences as a modal dialog that works directly on the main form's AppSettings.
 * run() loads the controls from them, and after an accepted exec() applyTo() writes the controls
 * back and passes the slide defaults to the show. OKButtonClick() stands between the OK button and
 * acceptance, so an invalid delay never gets as far as applyTo().
 */
#include "editor/shell/preffrm.h"

#include "editor/shell/help.h"
#include "editor/shell/mainform.h"
#include "platform/table/numericfield.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace slidora {

// The widgets are children of the dialog, so Qt deletes them with it.
TprefFrm::TprefFrm(QWidget* parent) : QDialog(parent) {
    setObjectName("TprefFrm");
    setWindowTitle("Slidora Preferences");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    OKButton = new QPushButton("OK", this);
    CancelButton = new QPushButton("Cancel", this);
    OKButton->setDefault(true);
    DelayField = new NumericField(1, 255, this);
    DelayField->setFixedWidth(48);
    CheckBox1 = new QCheckBox("&Use Time of Attached Audio when Available", this);
    CheckBox2 = new QCheckBox("&Show Text with each image", this);
    CheckBox3 = new QCheckBox("&Loop Slidora", this);
    CheckBox4 = new QCheckBox("&Hide Editor during Slidora", this);
    CheckBox5 = new QCheckBox("Display &Controls during Slidora", this);
    ResetButton = new QPushButton("&Reset All Images to Default Settings", this);

    auto* delayRow = new QHBoxLayout;
    auto* delayLabel = new QLabel("Default Image Ti&me", this);
    // Makes the label's Alt+M shortcut move the focus to the delay field.
    delayLabel->setBuddy(DelayField);
    delayRow->addWidget(delayLabel);
    delayRow->addWidget(DelayField);
    delayRow->addWidget(new QLabel("seconds", this));
    delayRow->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(delayRow);
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5})
        left->addWidget(box);
    left->addWidget(ResetButton);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto* right = new QVBoxLayout;
    right->addWidget(OKButton);
    right->addWidget(CancelButton);
    right->addStretch();

    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left);
    outer->addWidget(divider);
    outer->addLayout(right);
    // Holds the dialog at the size its layout asks for, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, DelayField);

    // OK is not connected to accept() directly, because the delay has to be checked first.
    connect(OKButton, &QPushButton::clicked, this, &TprefFrm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ResetButton, &QPushButton::clicked, this, &TprefFrm::ResetButtonClick);
}

void TprefFrm::loadControls(const Settings& s, bool fromViewer) {
    // Points at the caller's object, which must outlive the use of mLoaded; run() ends that use.
    mLoaded = &s;
    DelayField->setValue(s.DefaultDelay);
    // The result is ignored here: an invalid stored delay does not keep the dialog from opening.
    DelayField->validateAndMark();
    CheckBox1->setChecked(s.HoldSlideForAudio);
    CheckBox2->setChecked(s.ShowTextOnEachSlide);
    CheckBox3->setChecked(s.LoopSlideShow);
    CheckBox4->setChecked(s.HideEditor);
    CheckBox5->setChecked(s.ShowSlideControls);
    CheckBox4->setEnabled(!fromViewer);
    CheckBox5->setEnabled(!fromViewer);
}

// Touches the controls only; the settings stay as they are until OK.
void TprefFrm::ResetButtonClick() {
    DelayField->setValue(5);
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(true);
    CheckBox5->setChecked(true);
    CheckBox3->setChecked(true);
    // Nothing writes to the settings while the dialog is open through run(), so this is still the
    // value from the opening.
    if (mLoaded) CheckBox4->setChecked(mLoaded->HideEditor);
}

// Overwrites only the six fields that have a control, so the folders in the settings keep their
// values.
void TprefFrm::applyTo(Settings& s, TMainFormslidora& main) const {
    s.DefaultDelay = static_cast<std::uint8_t>(DelayField->value());
    s.HoldSlideForAudio = CheckBox1->isChecked();
    s.ShowTextOnEachSlide = CheckBox2->isChecked();
    s.LoopSlideShow = CheckBox3->isChecked();
    s.HideEditor = CheckBox4->isChecked();
    s.ShowSlideControls = CheckBox5->isChecked();
    // Must come after the assignments above, since slideDefaults() is built from the fields just
    // written.
    main.Show.applyDefaults(s.slideDefaults());
}

void TprefFrm::OKButtonClick() {
    // On failure the dialog stays open, beeps and puts the focus where the correction is needed.
    if (!DelayField->validateAndMark()) {
        QApplication::beep();
        DelayField->setFocus();
        return;
    }
    accept();
}

void TprefFrm::run(TMainFormslidora& main, bool fromViewer) {
    loadControls(main.AppSettings, fromViewer);
    if (exec() == QDialog::Accepted) applyTo(main.AppSettings, main);
    // Lifts the lock that loadControls() sets for the viewer, whether the dialog was accepted or
    // cancelled.
    CheckBox4->setEnabled(true);
    CheckBox5->setEnabled(true);
    mLoaded = nullptr;
}

void TprefFrm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        openHelpTopic(HelpTopicPreferences);
        // F1 is used up here and does not reach QDialog.
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace slidora
