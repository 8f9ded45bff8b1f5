/*
 * Builds the settings window by hand-placed geometry and turns its controls into the values a
 * build reads. The slider writes into the luminance, chrominance and sub-sampling controls, and
 * quality() reads only those, so the slider is a shortcut and not the stored setting. The panel
 * has a narrow and a wide form; expand() and collapse() switch the width and swap the More and
 * Less buttons. Saving passes through saveClicked(), which refuses to close the window until both
 * number fields validate.
 */
#include "editor/standalone/exportdialog.h"

#include "editor/shell/help.h"
#include "editor/standalone/standalonebuild.h"
#include "platform/table/numericfield.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

namespace slidora {

namespace {

constexpr int Margin = 10;
constexpr int PanelTop = 104;
constexpr int PanelHeight = 150;
// Works out as 104 + 150 + 12 = 266, which makes the dialog 304 high.
constexpr int ButtonTop = PanelTop + PanelHeight + 12;
constexpr int DialogHeight = ButtonTop + 38;

// Without a primary screen the normal widths apply.
bool screenHasLargeFonts() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->logicalDotsPerInch() > 96.0;
}

// The parent owns the label, so callers may drop the returned pointer.
QLabel* label(const QString& text, QWidget* parent, QRect geometry) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(geometry);
    return l;
}

} // namespace

// The three create functions must run before applyQuality() and collapse(), which use the fields,
// the panel and the buttons through plain pointers that have no value until then.
ExportDialog::ExportDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ExportDialog");
    setWindowTitle("Stand-alone Slidora Settings");
    createSummary();
    createQualityPanel();
    createButtons();
    // The first build offers the middle setting.
    qualitySlider->setValue(DefaultQualityPosition);
    // Called directly as well, because valueChanged fires only when the slider really moves.
    // Position 11 gives luminance 30, chrominance 34 and index 2, "4/1/1".
    applyQuality(DefaultQualityPosition);
    collapse();
}

void ExportDialog::createSummary() {
    label("Filename:", this, {Margin, 10, 90, 18});
    fileNameValue = label({}, this, {100, 10, 430, 18});
    label("Total Images:", this, {Margin, 32, 90, 18});
    totalImagesValue = label({}, this, {100, 32, 80, 18});
    label("Image Files:", this, {Margin, 54, 90, 18});
    imageFilesValue = label({}, this, {100, 54, 80, 18});
    label("Audio Files:", this, {Margin, 76, 90, 18});
    audioFilesValue = label({}, this, {100, 76, 80, 18});
    // Lets the user copy a value, such as a long file name that does not fit its label.
    for (QLabel* value : {fileNameValue, totalImagesValue, imageFilesValue, audioFilesValue})
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The explanation goes in the tip: the dialog is only as wide as its quality panel.
    portableCheck = new QCheckBox("&Portable show", this);
    portableCheck->setToolTip("Includes the player's libraries, for desktops without Qt 6 and "
                              "the picture libraries; the show becomes much larger");
    portableCheck->setGeometry(190, 54, 150, 20);
}

void ExportDialog::createQualityPanel() {
    qualityPanel = new QFrame(this);
    qualityPanel->setObjectName("qualityPanel");
    qualityPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    qualityPanel->setGeometry(Margin, PanelTop, panelWidth(false, false), PanelHeight);
    label("Windows BMP Compression Quality Settings:", qualityPanel, {8, 6, 330, 18});

    qualitySlider = new QSlider(Qt::Horizontal, qualityPanel);
    qualitySlider->setObjectName("qualitySlider");
    qualitySlider->setAccessibleName("Compression quality");
    // Lifts the slider from its initial 0 to 1 and so fires valueChanged. The connection must come
    // later, because applyQuality() would write to fields that do not exist yet.
    qualitySlider->setRange(LowestQualityPosition, HighestQualityPosition);
    qualitySlider->setTickInterval(1);
    qualitySlider->setTickPosition(QSlider::TicksBelow);
    qualitySlider->setPageStep(1);
    qualitySlider->setGeometry(8, 40, 337, 30);
    connect(qualitySlider, &QSlider::valueChanged, this, &ExportDialog::applyQuality);
    label("Lower Image Quality", qualityPanel, {8, 80, 160, 18});
    label("Smaller File Size", qualityPanel, {8, 98, 160, 18});
    label("Higher Image Quality", qualityPanel, {185, 80, 160, 18})
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label("Larger File Size", qualityPanel, {185, 98, 160, 18})
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The widened part: shows only when the panel is widened past the slider.
    luminanceField = new NumericField(0, 255, qualityPanel);
    luminanceField->setObjectName("luminanceField");
    luminanceField->setMaxLength(3);
    // The right edge is 480 + 40 = 520, inside the widened panel of 531.
    luminanceField->setGeometry(480, 36, 40, 22);
    auto* lumLabel = label("&Luminance (0-255):", qualityPanel, {360, 38, 118, 18});
    lumLabel->setBuddy(luminanceField);
    chrominanceField = new NumericField(0, 255, qualityPanel);
    chrominanceField->setObjectName("chrominanceField");
    chrominanceField->setMaxLength(3);
    chrominanceField->setGeometry(480, 66, 40, 22);
    label("Ch&rominance (0-255):", qualityPanel, {360, 68, 118, 18})->setBuddy(chrominanceField);
    subSamplingCombo = new QComboBox(qualityPanel);
    subSamplingCombo->setObjectName("subSamplingCombo");
    // The order of the entries matters: the index in the list is the subSampling value that
    // quality() returns and applyQuality() selects.
    for (const char* name : SubSamplingNames) subSamplingCombo->addItem(name);
    subSamplingCombo->setGeometry(440, 98, 80, 24);
    label("Sub-sampling:", qualityPanel, {360, 101, 80, 18})->setBuddy(subSamplingCombo);
}

void ExportDialog::createButtons() {
    saveButton = new QPushButton("&Save", this);
    cancelButton = new QPushButton("&Cancel", this);
    helpButton = new QPushButton("&Help", this);
    moreButton = new QPushButton("More", this);
    lessButton = new QPushButton("Less", this);
    // The buttons start at 10, 98 and 186, leaving x at 274. More and Less then share 294 to 358,
    // within the narrow dialog's 373.
    int x = Margin;
    for (QPushButton* b : {saveButton, cancelButton, helpButton}) {
        b->setGeometry(x, ButtonTop, 80, 26);
        x += 88;
    }
    // Both lie in the same place, since expand() and collapse() keep just one of them shown.
    for (QPushButton* b : {moreButton, lessButton}) b->setGeometry(x + 20, ButtonTop, 64, 26);
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &ExportDialog::saveClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, [] { openHelpTopic(HelpTopicStandalone); });
    connect(moreButton, &QPushButton::clicked, this, &ExportDialog::expand);
    connect(lessButton, &QPushButton::clicked, this, &ExportDialog::collapse);
}

// Overwrites values typed by hand. Validating afterwards brings the marks up to date, so one left
// by a refused entry does not stay beside a good value.
void ExportDialog::applyQuality(int position) {
    const PicQuality q = qualityForPosition(position);
    luminanceField->setValue(q.luminance);
    chrominanceField->setValue(q.chrominance);
    subSamplingCombo->setCurrentIndex(q.subSampling);
    luminanceField->validateAndMark();
    chrominanceField->validateAndMark();
}

// Only the displayed name is put in lower case; the build receives the target as it was chosen.
void ExportDialog::setSummary(const QString& target, const BuildSummary& summary) {
    fileNameValue->setText(target.toLower());
    totalImagesValue->setText(QString::number(summary.totalSlides));
    imageFilesValue->setText(QString::number(summary.imageFiles));
    audioFilesValue->setText(QString::number(summary.audioFiles));
}

// Tries the folder set by setDataFolder(), then the search from the program's folder, then that
// folder itself. The search runs anew on each call, so files that appear later are noticed.
QString ExportDialog::dataFolder() const {
    if (!mDataFolder.isEmpty()) return mDataFolder;
    const QString program = QCoreApplication::applicationDirPath();
    const auto found = findDataFolder(QFile::encodeName(program).toStdString());
    return found ? QFile::decodeName(found->c_str()) : program;
}

// A list without a selection reports -1, which becomes 0, "1/1/1".
PicQuality ExportDialog::quality() const {
    return {luminanceField->value(), chrominanceField->value(),
            std::max(0, subSamplingCombo->currentIndex())};
}

bool ExportDialog::portable() const { return portableCheck->isChecked(); }

void ExportDialog::updateSaveEnabled() {
    saveButton->setEnabled(hasStandaloneDataFiles(QFile::encodeName(dataFolder()).toStdString()));
}

// With normal fonts the panel is 353 or 531 wide; the margins make the dialog 373 or 551.
int ExportDialog::panelWidth(bool expanded, bool largeFonts) {
    if (expanded) return largeFonts ? 654 : 531;
    return largeFonts ? 434 : 353;
}

// Panel and dialog change together, and the fixed size keeps the user from dragging the window to
// a width between the two forms.
void ExportDialog::setPanelWidth(int width) {
    qualityPanel->resize(width, PanelHeight);
    setFixedSize(Margin + width + Margin, DialogHeight);
}

void ExportDialog::expand() {
    setPanelWidth(panelWidth(true, screenHasLargeFonts()));
    moreButton->hide();
    lessButton->show();
}

void ExportDialog::collapse() {
    setPanelWidth(panelWidth(false, screenHasLargeFonts()));
    lessButton->hide();
    moreButton->show();
}

// isHidden() tells the button's own state, so the answer also holds while the dialog is not on
// screen; isVisible() would be false then.
bool ExportDialog::isExpanded() const { return !lessButton->isHidden(); }

// Stops at the first field that fails, luminance before chrominance. The panel is widened first
// because the field may lie outside the narrow form, where the user could not see what to correct.
void ExportDialog::saveClicked() {
    for (NumericField* field : {luminanceField, chrominanceField}) {
        if (!field->validateAndMark()) {
            QApplication::beep();
            if (!isExpanded()) expand();
            field->setFocus();
            return;
        }
    }
    accept();
}

// Checked at each showing, as the data files may have come or gone since the last one.
void ExportDialog::showEvent(QShowEvent* event) {
    updateSaveEnabled();
    QDialog::showEvent(event);
}

void ExportDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        openHelpTopic(HelpTopicStandalone);
        return;
    }
    // The other keys must reach QDialog, which handles Escape and Enter.
    QDialog::keyPressEvent(event);
}

} // namespace slidora
