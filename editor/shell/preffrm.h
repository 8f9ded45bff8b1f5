#pragma once
// The preferences dialog: the six playback and default settings. Confirming it also gives
// every slide the new display time, hold-for-audio and show-text values.

#include "editor/shell/settings.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace slidora {

class NumericField;
class TMainFormslidora;

class TprefFrm : public QDialog {
    Q_OBJECT
public:
    explicit TprefFrm(QWidget* parent = nullptr);

    NumericField* DelayField;
    QCheckBox* CheckBox1; ///< "&Use Time of Attached Audio when Available"
    QCheckBox* CheckBox2; ///< "&Show Text with each image"
    QCheckBox* CheckBox3; ///< "&Loop Slidora"
    QCheckBox* CheckBox4; ///< "&Hide Editor during Slidora"
    QCheckBox* CheckBox5; ///< "Display &Controls during Slidora"
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* ResetButton;

    /// Loads the controls, shows the dialog and applies it on OK. From the viewer the
    /// controls and hide-editor options cannot be changed.
    void openFromMainWindow(TMainFormslidora& main) { run(main, false); }
    void openFromViewer(TMainFormslidora& main) { run(main, true); }

    void loadControls(const Settings& settings, bool fromViewer);
    /// Stores the controls in `settings` and applies the new defaults to every slide.
    void applyTo(Settings& settings, TMainFormslidora& main) const;
    void ResetButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void run(TMainFormslidora& main, bool fromViewer);
    void OKButtonClick();
    const Settings* mLoaded = nullptr;
};

} // namespace slidora
