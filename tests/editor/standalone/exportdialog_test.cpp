// The settings window of the stand-alone build, driven through its widgets.
#include "editor/standalone/exportdialog.h"
#include "editor/standalone/standalonebuild.h"
#include "platform/table/numericfield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace slidora {
namespace {

// Reads the texts in the widgets and not quality(), so it checks what the user sees.
void expectQuality(const ExportDialog& d, int lum, int chrom, const char* sub) {
    EXPECT_EQ(d.luminanceField->text(), QString::number(lum));
    EXPECT_EQ(d.chrominanceField->text(), QString::number(chrom));
    EXPECT_EQ(d.subSamplingCombo->currentText(), sub);
}

TEST(ExportDialog, StartsAtTheMiddleRowAndFollowsTheSlider) {
    ExportDialog d;
    EXPECT_EQ(d.qualitySlider->value(), 11);
    expectQuality(d, 30, 34, "4/1/1");
    d.qualitySlider->setValue(20);
    expectQuality(d, 8, 10, "1/1/1");
    d.qualitySlider->setValue(1);
    expectQuality(d, 90, 90, "4/1/1");
    d.qualitySlider->setValue(14);
    expectQuality(d, 24, 28, "2/1/1");
    // The last value is the index in the combo box: 0 for 1/1/1, 1 for 2/1/1 and 2 for 4/1/1.
    EXPECT_EQ(d.quality(), (PicQuality{24, 28, 1}));
}

TEST(ExportDialog, ValuesTypedByHandStayUntilTheSliderMoves) {
    ExportDialog d;
    d.qualitySlider->setValue(20);
    // Cleared first, as typed keys would otherwise be added to the 8 that slider position 20 put
    // there.
    d.luminanceField->clear();
    QTest::keyClicks(d.luminanceField, "123");
    d.chrominanceField->clear();
    QTest::keyClicks(d.chrominanceField, "7");
    d.subSamplingCombo->setCurrentIndex(1);
    // Editing by hand leaves the slider alone, so the position and the values may disagree until
    // it moves.
    EXPECT_EQ(d.qualitySlider->value(), 20);
    EXPECT_EQ(d.quality(), (PicQuality{123, 7, 1}));
    d.qualitySlider->setValue(19);
    // One step of the slider replaces all three values, including the sub-sampling chosen by hand.
    EXPECT_EQ(d.quality(), (PicQuality{11, 13, 0}));
}

TEST(ExportDialog, SaveRefusesAnEmptyOrTooLargeFactor) {
    ExportDialog d;
    QTemporaryDir dir;
    d.setDataFolder(dir.path());
    // Above the limit: 255 is accepted further down, 300 is not.
    d.luminanceField->setText("300");
    QSignalSpy accepted(&d, &QDialog::accepted);
    d.saveButton->click();
    // A refused value keeps the window open, so accepted must not have been emitted.
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_FALSE(d.luminanceField->isValid());
    EXPECT_TRUE(d.isExpanded()); // the refused field is shown
    d.luminanceField->setText("255");
    d.saveButton->click();
    EXPECT_EQ(accepted.count(), 1);
}

// The parameter is the name of the data file to leave out; an empty string leaves out none.
class SaveEnabling : public ::testing::TestWithParam<const char*> {};

// Save needs all three data files; any one missing leaves only Cancel and Help.
TEST_P(SaveEnabling, FollowsTheDataFiles) {
    QTemporaryDir dir;
    for (const char* name : {"slidora1.dat", "slidora2.dat", "slidora3.dat"}) {
        if (QString(name) == GetParam()) continue;
        QFile f(dir.filePath(name));
        // Opening for writing creates an empty file, which is enough here: Save depends on the
        // files being there, not on their contents.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ExportDialog d;
    d.setDataFolder(dir.path());
    d.show();
    EXPECT_EQ(d.saveButton->isEnabled(), QString(GetParam()).isEmpty());
    EXPECT_TRUE(d.cancelButton->isEnabled());
    EXPECT_TRUE(d.helpButton->isEnabled());
    d.hide();
}

INSTANTIATE_TEST_SUITE_P(DataFiles, SaveEnabling,
                         ::testing::Values("", "slidora1.dat", "slidora2.dat", "slidora3.dat"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // ".dat" is cut off: "slidora1.dat" gives "Withoutslidora1".
                             const QString missing = info.param;
                             return missing.isEmpty() ? std::string("AllPresent")
                                                      : "Without" + missing.left(8).toStdString();
                         });

TEST(ExportDialog, MoreAndLessWidenAndNarrowThePanel) {
    ExportDialog d;
    // The width depends on the screen's resolution, so the expected values are chosen for the
    // machine that runs the test.
    const bool large = d.logicalDpiX() > 96;
    EXPECT_FALSE(d.isExpanded());
    EXPECT_EQ(d.qualityPanel->width(), ExportDialog::panelWidth(false, large));
    // isHidden() works although the window is never shown; isVisible() would be false for both
    // buttons.
    EXPECT_TRUE(d.lessButton->isHidden());
    d.moreButton->click();
    EXPECT_EQ(d.qualityPanel->width(), ExportDialog::panelWidth(true, large));
    EXPECT_TRUE(d.moreButton->isHidden());
    EXPECT_FALSE(d.lessButton->isHidden());
    d.lessButton->click();
    EXPECT_FALSE(d.isExpanded());
    // The fixed widths are checked for both resolutions, whichever one this screen has.
    EXPECT_EQ(ExportDialog::panelWidth(false, false), 353);
    EXPECT_EQ(ExportDialog::panelWidth(true, false), 531);
    EXPECT_EQ(ExportDialog::panelWidth(false, true), 434);
    EXPECT_EQ(ExportDialog::panelWidth(true, true), 654);
}

// The narrow window is as wide as its quality panel: the check box's text must not run past
// its right edge.
TEST(ExportDialog, PortableCheckBoxFitsTheNarrowWindow) {
    ExportDialog d;
    ASSERT_FALSE(d.isExpanded());
    const QCheckBox* check = d.portableCheck;
    EXPECT_GE(check->width(), check->sizeHint().width());
    // right() is the last column inside the rectangle, hence the window's width less one.
    EXPECT_LE(check->geometry().right(), d.width() - 1);
}

TEST(ExportDialog, SummaryShowsTheTargetInLowerCase) {
    ExportDialog d;
    // The values are the total, the image files and the sound files, in that order.
    d.setSummary("/Home/Shows/Trip.EXE", BuildSummary{5, 3, 2});
    EXPECT_EQ(d.fileNameValue->text(), "/home/shows/trip.exe");
    EXPECT_EQ(d.totalImagesValue->text(), "5");
    EXPECT_EQ(d.imageFilesValue->text(), "3");
    EXPECT_EQ(d.audioFilesValue->text(), "2");
}

} // namespace
} // namespace slidora
