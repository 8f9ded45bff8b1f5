#pragma once
// The "Stand-alone Slidora Settings" window: what the build will pack, and how pictures of
// the converted kinds are compressed, either as one of 20 quality settings on a slider or,
// in the widened form, as the luminance and chrominance factors and the sub-sampling
// themselves. Created once at start-up; its choices last until the editor exits.

#include "editor/standalone/exportquality.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;

namespace slidora {

class NumericField;
struct BuildSummary;

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(QWidget* parent = nullptr);

    QLabel* fileNameValue;    ///< after "Filename:"
    QLabel* totalImagesValue; ///< after "Total Images:"
    QLabel* imageFilesValue;  ///< after "Image Files:"
    QLabel* audioFilesValue;  ///< after "Audio Files:"
    QFrame* qualityPanel;
    QSlider* qualitySlider;   ///< positions 1 to 20
    NumericField* luminanceField;
    NumericField* chrominanceField;
    QComboBox* subSamplingCombo; ///< "1/1/1", "2/1/1", "4/1/1"
    QCheckBox* portableCheck;  ///< pack the player's libraries too
    QPushButton* saveButton;
    QPushButton* cancelButton;
    QPushButton* helpButton;
    QPushButton* moreButton;
    QPushButton* lessButton;

    /// Fills the summary: the target in lower case and the show's counts.
    void setSummary(const QString& target, const BuildSummary& summary);
    /// Where the data files are looked for; the editor's own folder unless set.
    void setDataFolder(const QString& folder) { mDataFolder = folder; }
    QString dataFolder() const;

    /// The values the build uses: the fields and the list as they are now (values typed by
    /// hand stay until the slider moves again).
    PicQuality quality() const;
    /// Whether the show carries the player's libraries, for desktops without them.
    bool portable() const;

    /// Save is offered only while slidora1.dat, slidora2.dat and slidora3.dat lie in the data
    /// folder. Runs whenever the window is shown.
    void updateSaveEnabled();

    void expand();   ///< "More"
    void collapse(); ///< "Less"
    bool isExpanded() const;
    /// The panel's width at this screen's resolution.
    static int panelWidth(bool expanded, bool largeFonts);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createSummary();
    void createQualityPanel();
    void createButtons();
    void applyQuality(int position);
    void saveClicked();
    void setPanelWidth(int width);

    QString mDataFolder;
};

} // namespace slidora
