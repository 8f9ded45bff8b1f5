#pragma once
// The preferences dialog: the six playback and default settings. Confirming it also gives
// every slide the new display time, hold-for-audio and show-text values.

#include "editor/shell/settings.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace slidora {

class EditorSettings;
class NumericField;
class ShowDocument;

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    /// Edits `settings`; confirming gives every slide of `document` the new defaults.
    PreferencesDialog(EditorSettings& settings, ShowDocument& document, QWidget* parent = nullptr);

    NumericField* delayField;
    QCheckBox* holdForAudioCheck; ///< "&Use Time of Attached Audio when Available"
    QCheckBox* showTextCheck; ///< "&Show Text with each image"
    QCheckBox* loopShowCheck; ///< "&Loop Slidora"
    QCheckBox* hideEditorCheck; ///< "&Hide Editor during Slidora"
    QCheckBox* showControlsCheck; ///< "Display &Controls during Slidora"
    QPushButton* okButton;
    QPushButton* cancelButton;
    QPushButton* resetButton;

    /// Loads the controls, shows the dialog and applies it on OK. From the viewer the
    /// controls and hide-editor options cannot be changed.
    void openFromMainWindow() { run(false); }
    void openFromViewer() { run(true); }

    void loadControls(const Settings& settings, bool fromViewer);
    /// Stores the controls in the editor's settings and gives every slide the new defaults.
    void apply() const;
    void resetToDefaults();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void run(bool fromViewer);
    void applyAndClose();
    EditorSettings& mSettings;
    ShowDocument& mDocument;
    const Settings* mLoaded = nullptr;
};

} // namespace slidora
