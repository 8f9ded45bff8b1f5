/*
 * Lets the user edit the playback and default settings in a modal dialog. run() fills the controls
 * from the stored settings, waits in exec() and calls apply() only after acceptance. OK goes
 * through applyAndClose(), which refuses to accept while the delay field is invalid. Until then
 * each change, a reset included, lives in the controls alone.
 */
#include "editor/shell/preferencesdialog.h"

#include "editor/document/showdocument.h"
#include "editor/shell/editorsettings.h"
#include "editor/shell/help.h"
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

PreferencesDialog::PreferencesDialog(EditorSettings& settings, ShowDocument& document,
                                     QWidget* parent)
    : QDialog(parent), mSettings(settings), mDocument(document) {
    setObjectName("PreferencesDialog");
    setWindowTitle("Slidora Preferences");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    okButton = new QPushButton("OK", this);
    cancelButton = new QPushButton("Cancel", this);
    // Enter then acts as a click on OK and passes the same delay check.
    okButton->setDefault(true);
    delayField = new NumericField(1, 255, this);
    delayField->setFixedWidth(48);
    holdForAudioCheck = new QCheckBox("&Use Time of Attached Audio when Available", this);
    showTextCheck = new QCheckBox("&Show Text with each image", this);
    loopShowCheck = new QCheckBox("&Loop Slidora", this);
    hideEditorCheck = new QCheckBox("&Hide Editor during Slidora", this);
    showControlsCheck = new QCheckBox("Display &Controls during Slidora", this);
    resetButton = new QPushButton("&Reset All Images to Default Settings", this);

    auto* delayRow = new QHBoxLayout;
    auto* delayLabel = new QLabel("Default Image Ti&me", this);
    // A label cannot take the focus itself, so its Alt+M shortcut goes to the buddy field.
    delayLabel->setBuddy(delayField);
    delayRow->addWidget(delayLabel);
    delayRow->addWidget(delayField);
    delayRow->addWidget(new QLabel("seconds", this));
    delayRow->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(delayRow);
    for (QCheckBox* box : {holdForAudioCheck, showTextCheck, loopShowCheck, hideEditorCheck, showControlsCheck})
        left->addWidget(box);
    left->addWidget(resetButton);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    auto* right = new QVBoxLayout;
    right->addWidget(okButton);
    right->addWidget(cancelButton);
    right->addStretch();

    // The inner layouts have no parent until they are added here, which hands them to the dialog.
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(left);
    outer->addWidget(divider);
    outer->addLayout(right);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, delayField);

    connect(okButton, &QPushButton::clicked, this, &PreferencesDialog::applyAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(resetButton, &QPushButton::clicked, this, &PreferencesDialog::resetToDefaults);
}

// Keeps the address of the settings, not a copy, so they must stay alive until run() clears
// mLoaded.
void PreferencesDialog::loadControls(const Settings& s, bool fromViewer) {
    mLoaded = &s;
    delayField->setValue(s.defaultDelay);
    delayField->validateAndMark();
    holdForAudioCheck->setChecked(s.holdSlideForAudio);
    showTextCheck->setChecked(s.showTextOnEachSlide);
    loopShowCheck->setChecked(s.loopSlideShow);
    hideEditorCheck->setChecked(s.hideEditor);
    showControlsCheck->setChecked(s.showSlideControls);
    // Disabling only stops the user's clicks; apply() still reads both boxes.
    hideEditorCheck->setEnabled(!fromViewer);
    showControlsCheck->setEnabled(!fromViewer);
}

// Changes the controls only, so Cancel still discards a reset.
void PreferencesDialog::resetToDefaults() {
    delayField->setValue(5);
    holdForAudioCheck->setChecked(true);
    showTextCheck->setChecked(true);
    showControlsCheck->setChecked(true);
    loopShowCheck->setChecked(true);
    // This option returns to its value at opening: loaded off and then ticked, it is unticked
    // again. With nothing loaded the box stays as it is.
    if (mLoaded) hideEditorCheck->setChecked(mLoaded->hideEditor);
}

void PreferencesDialog::apply() const {
    // Starting from the stored settings keeps the fields that have no control here, such as the
    // two folders.
    Settings s = mSettings.value();
    // The field is built with the bounds 1 and 255, which fit a uint8_t.
    s.defaultDelay = static_cast<std::uint8_t>(delayField->value());
    s.holdSlideForAudio = holdForAudioCheck->isChecked();
    s.showTextOnEachSlide = showTextCheck->isChecked();
    s.loopSlideShow = loopShowCheck->isChecked();
    s.hideEditor = hideEditorCheck->isChecked();
    s.showSlideControls = showControlsCheck->isChecked();
    mSettings.set(s);
    // The step is opened before the slides change and lives to the end of the method, so the
    // change falls inside it.
    ShowDocument::Step step(mDocument, tr("Apply Preferences to Every Slide"));
    mDocument.applyDefaults(s.slideDefaults());
}

void PreferencesDialog::applyAndClose() {
    // An invalid delay keeps the dialog open with the focus on the field, and nothing is stored.
    if (!delayField->validateAndMark()) {
        QApplication::beep();
        delayField->setFocus();
        return;
    }
    accept();
}

void PreferencesDialog::run(bool fromViewer) {
    loadControls(mSettings.value(), fromViewer);
    if (exec() == QDialog::Accepted)
        apply();
    hideEditorCheck->setEnabled(true);
    showControlsCheck->setEnabled(true);
    // Cleared so that a later reset cannot read through the pointer of a finished run.
    mLoaded = nullptr;
}

void PreferencesDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        openHelpTopic(HelpTopicPreferences);
        return;
    }
    // Other keys must reach QDialog, or Escape and Enter would stop working.
    QDialog::keyPressEvent(event);
}

} // namespace slidora
