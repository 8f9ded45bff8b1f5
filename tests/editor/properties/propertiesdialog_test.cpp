// The image properties dialog driven through its widgets on an offscreen main window: opening
// it from the grid and the Edit menu, writing back on OK and nothing on Cancel, the caption,
// the sound with its audio mark, and the caption font. Pictures and sounds are written at
// test time.
#include "editor/browser/slidepropertiesdialog.h"
#include "editor/motion/framepicker.h"
#include "editor/motion/motiongroup.h"
#include "editor/motion/motionpreview.h"
#include "editor/motion/showsettingsdialog.h"
#include "editor/music/musicpage.h"
#include "editor/show/audiomark.h"
#include "editor/show/slidethumbs.h"
#include "editor/show/slidetile.h"
#include "gridfixture.h"
#include "platform/table/numericfield.h"
#include "soundfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <sndfile.h>

#include <cstring>
#include <functional>
#include <ostream>

namespace slidora {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of CaptionFont and not in the test namespace below. The closing std::dec is needed because
// std::hex stays set on the stream and would turn later numbers in the same failure message into
// hex.
void PrintTo(const CaptionFont& font, std::ostream* os) {
    *os << '"' << font.name.toStdString() << "\" " << font.pointSize << " pt, style "
        << int(font.style) << ", colour " << std::hex << font.colour << std::dec;
}
} // namespace slidora

namespace slidora::test {
namespace {

/// Whether the audio mark is drawn on `tile`: its black page outline at (2, 33)..(2, 48).
bool hasAudioMark(const QImage& tile) {
    // The loop covers y = 33 to 48, sixteen pixels of column 2. One pixel that is not opaque black
    // is enough to say no, so a picture that is merely dark there does not count as a mark.
    for (int y = 33; y < 49; ++y)
        if (tile.pixel(2, y) != qRgb(0, 0, 0))
            return false;
    return true;
}

// Compares the records as raw memory, so gap bytes and whatever lies behind the end of a string
// count too. A comparison field by field would miss those.
bool sameBytes(const TSlideRecord& a, const TSlideRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Fixture for tests that answer a modal dialog. Opening blocks until the dialog closes, so the
// answer has to be queued first: whenOpen() posts it, the dialog's own event loop runs it, and the
// checks on the show follow once the opening call has returned. The same dialog object serves
// every opening within a test, so choosers set on it stay in force until replaced.
class PropertiesTest : public GridTest {
protected:
    void SetUp() override {
        // Sounds play silently in real time, whatever the machine has.
        qputenv("SDL_AUDIODRIVER", "dummy");
        // The driver name is set before the base set-up because SDL reads the variable when its
        // audio is initialised; set later, it could come too late.
        GridTest::SetUp();
        dialog = &main->propertiesDialog();
        // Replaces the file chooser, which would otherwise wait for a user. The lambda reads
        // chosenSound when it is called, so a test may change the answer between two choices, and
        // it notes the folder the dialog asked to start in.
        dialog->setSoundChooser([this](QWidget*, const QString& start) {
            chooserStart = start;
            return chosenSound;
        });
    }

    /// Runs `answer` once the dialog runs modally. A dialog the answer left open is cancelled,
    /// so a failing check never leaves the test waiting.
    void whenOpen(std::function<void()> answer) {
        // Cleared on every call, so a value left by an earlier opening cannot pass for this one.
        opened = false;
        // A zero timer fires at the next turn of an event loop, which is the dialog's own when it
        // opens. If nothing opened, the timer finds the dialog hidden and returns with `opened`
        // still false. `answer` is captured by copy because this function has returned by then.
        QTimer::singleShot(0, dialog, [this, answer] {
            if (!dialog->isVisible())
                return;
            // Set before the answer runs, so it tells that the dialog appeared, whatever the
            // answer does next.
            opened = true;
            answer();
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    // Blocks until the dialog is closed and passes on its result: true after an accepted OK, even
    // one without changes, and false after Cancel. `position` counts from zero, while the dialog
    // shows the number counted from one.
    bool openAndAnswer(int position, std::function<void()> answer) {
        whenOpen(std::move(answer));
        return dialog->openForSlide(position);
    }
    // Clicks the real button, so the dialog's checks apply. A refused OK leaves the dialog open,
    // and whenOpen() then cancels it unless the answer goes on to correct the input.
    void ok() { dialog->okButton->click(); }
    void cancel() { dialog->cancelButton->click(); }

    /// A 60 × 40 picture file in the test folder.
    QString writePicture(const QString& name) {
        return makePicture(name, {60, 40}, "PNG", QColor(20, 60, 200));
    }
    QString writeSound(const std::string& name) {
        return QString::fromStdString(
            sounds.writeTone(name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 3000).string());
    }

    /// Appends a slide for `image` ("BLANK" for a blank one) with `sound`, its tile drawn as
    /// the editor draws it, and leaves the show unmodified.
    int addSlide(const QString& image, const QString& sound = {}) {
        // Paths go into the record as bytes in the file system's encoding, which is why the tests
        // read them back with decodeName().
        TSlideRecord record = newSlideRecord(QFile::encodeName(image).toStdString(), {});
        record.AudioFile.assign(QFile::encodeName(sound).toStdString());
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns int.
        EXPECT_TRUE(appendOpenedSlide(main->document(), record,
                                      main->thumbs().tileForFile(image, sound).tile));
        // The grid gets the rows for the new count here, so that cells for the added slide exist
        // when a test clicks or selects them.
        gridCells().setRowCount(gridRowsFor(show().slideCount));
        // The new slide is the last one, so its position is the count less one: 0 for the first
        // slide added.
        return show().slideCount - 1;
    }

    // Points at the main window's dialog and is set in SetUp(); the fixture does not own it.
    SlidePropertiesDialog* dialog = nullptr;
    SoundFolder sounds;
    // What the replaced sound chooser returns; set it before the click that opens the chooser.
    QString chosenSound;
    QString chooserStart;
    // Whether the last whenOpen() met a visible dialog. Tests check it because expectations inside
    // an answer that never ran cannot fail.
    bool opened = false;
};

TEST_F(PropertiesTest, OkWithoutChangesKeepsEveryByteAndTheTileButMarksTheShow) {
    // A slide as a show from the original platform may hold it: Windows-1252 text, a system
    // colour, odd bytes in the gaps and string tails.
    const QString picture = writePicture("Holiday IMG_01.PNG");
    addSlide(picture, "/Sounds/Clip.WAV");
    TSlideRecord odd = show().slide(0);
    std::memset(odd.Gap1, 0xA5, sizeof odd.Gap1);
    // The fill comes before assign(), as the other way round it would wipe out the text.
    std::memset(odd.CaptionText.bytes, 0xA5, sizeof odd.CaptionText.bytes);
    // The literal is split because a hex escape takes in every hex digit that follows: "\xA0au"
    // would be read as \xA0a and then "u".
    odd.CaptionText.assign("Caf\xE9\xA0"
                           "au lait");
    odd.TextFontColor = std::int32_t(0x80000008u);
    // An odd style value: it comes back unchanged only if OK leaves the stored style alone when no
    // font was chosen.
    odd.TextFontStyle = 0x31;
    odd.DelaySeconds = 7;
    rewriteOpenedSlide(main->document(), 0, odd);
    const int second = addSlide(writePicture("b.png"));
    TSlideRecord summer = show().slide(second);
    // The trailing blank is part of the stored form, in which a line of the caption ends with a
    // blank. The box shows the text without it and OK adds it again. If it were not taken off on
    // opening, every OK would make the caption one blank longer.
    summer.CaptionText.assign("Summer 2001 ");
    rewriteOpenedSlide(main->document(), second, summer);
    // Copies, not references: the records in the show are rewritten by OK, and a reference would
    // compare the new state with itself.
    const TSlideRecord before[2] = {show().slide(0), show().slide(second)};
    const QImage tile = show().thumb(0);

    // Two rounds, because a change that builds up from one OK to the next shows more surely on the
    // second pass over the same record.
    for (int round = 0; round < 2; ++round)
        for (int p : {0, second})
            EXPECT_TRUE(openAndAnswer(p, [this] { ok(); }));

    EXPECT_TRUE(sameBytes(show().slide(0), before[0]));
    EXPECT_TRUE(sameBytes(show().slide(second), before[1])) << "the caption must not grow";
    EXPECT_EQ(show().thumb(0), tile);
    // An accepted OK marks the show as modified even though no byte differs.
    EXPECT_TRUE(main->document().isModified());
}

TEST_F(PropertiesTest, OpeningShowsTheSlideWithPathsInTheirLetterCase) {
    const QString picture = writePicture("Holiday IMG_01.PNG");
    addSlide(picture, "/Sounds/Clip.WAV");
    TSlideRecord slide = show().slide(0);
    slide.CaptionText.assign("Summer 2001 ");
    slide.UseAudioTime = 0;
    slide.ShowText = 1;
    rewriteOpenedSlide(main->document(), 0, slide);
    openAndAnswer(0, [&] {
        // Position 0 is shown as image number 1.
        EXPECT_EQ(dialog->imageNumberLabel->text(), "1");
        EXPECT_EQ(dialog->delayField->text(), "5");
        EXPECT_EQ(dialog->imageFileEdit->text(), picture);
        EXPECT_EQ(dialog->audioFileEdit->text(), "/Sounds/Clip.WAV");
        EXPECT_TRUE(dialog->playSoundButton->isEnabled());
        // The stored "Summer 2001 " appears without its closing blank.
        EXPECT_EQ(dialog->captionEdit->toPlainText(), "Summer 2001");
        EXPECT_FALSE(dialog->useAudioTimeCheck->isChecked());
        EXPECT_TRUE(dialog->showTextCheck->isChecked());
        // This is the family the font was asked for, not the one found for drawing, so the check
        // holds on a system that lacks this font.
        EXPECT_EQ(dialog->captionEdit->font().family(), "MS Sans Serif");
        EXPECT_EQ(dialog->previewLabel->pixmap().size(), QSize(66, 50));
        EXPECT_TRUE(hasAudioMark(dialog->previewTile()));
        cancel();
    });
    // Without this check the test would pass if the dialog never opened, since all the
    // expectations above sit in the answer.
    EXPECT_TRUE(opened);
}

TEST_F(PropertiesTest, EditsAreWrittenOnOkAndAnInvalidDelayIsRefusedUntilCorrected) {
    addSlide("BLANK");
    openAndAnswer(0, [this] {
        // No number at all, then the values just outside both ends of the accepted range 1 to 255.
        // After each one the dialog must still be open with the field marked red, and the loop
        // goes on in the same opening.
        for (const char* bad : {"", "0", "256"}) {
            dialog->delayField->setText(bad);
            ok();
            EXPECT_TRUE(dialog->isVisible()) << bad;
            EXPECT_TRUE(dialog->delayField->styleSheet().contains("red")) << bad;
        }
        // The valid delay is entered in the dialog that has just refused three others, so a
        // refusal must not block a later OK.
        dialog->delayField->setText("12");
        dialog->useAudioTimeCheck->setChecked(false);
        dialog->showTextCheck->setChecked(true);
        ok();
    });
    const TSlideRecord& r = show().slide(0);
    EXPECT_EQ(r.DelaySeconds, 12);
    EXPECT_EQ(r.UseAudioTime, 0);
    EXPECT_EQ(r.ShowText, 1);
    EXPECT_TRUE(main->document().isModified());
}

TEST_F(PropertiesTest, ATwoLineCaptionIsStoredAsOneLine) {
    addSlide("BLANK");
    openAndAnswer(0, [this] {
        dialog->captionEdit->setFocus();
        QTest::keyClicks(dialog->captionEdit, "Summer");
        // Return has to make a new line in the caption box; if it reached the default button, the
        // dialog would close before "2001" was typed.
        QTest::keyClick(dialog->captionEdit, Qt::Key_Return);
        QTest::keyClicks(dialog->captionEdit, "2001");
        EXPECT_EQ(dialog->captionEdit->toPlainText(), "Summer\n2001");
        ok();
    });
    // Each line is stored with a blank behind it: "Summer" + " " + "2001" + " " gives 12
    // characters. The line break itself is lost, so the next opening shows one line.
    EXPECT_EQ(show().slide(0).CaptionText.str(), "Summer 2001 ");
    openAndAnswer(0, [this] {
        EXPECT_EQ(dialog->captionEdit->toPlainText(), "Summer 2001");
        cancel();
    });
}

TEST_F(PropertiesTest, TheCaptionIsCutTo255BytesAndTheBoxTakesNoMore) {
    addSlide("BLANK");
    openAndAnswer(0, [this] {
        // setPlainText() does not pass through the limit on typing, so 256 characters do get into
        // the box and the cut has to happen on OK.
        dialog->captionEdit->setPlainText(QString(256, 'x'));
        ok();
    });
    // The text alone fills the 255 bytes, so no closing blank follows it here.
    EXPECT_EQ(show().slide(0).CaptionText.str(), std::string(255, 'x'));

    openAndAnswer(0, [this] {
        QPlainTextEdit& box = *dialog->captionEdit;
        // Exactly at the limit: neither one more letter nor a line break may be added.
        box.setPlainText(QString(255, 'y'));
        box.setFocus();
        box.moveCursor(QTextCursor::End);
        QTest::keyClicks(&box, "z");
        QTest::keyClick(&box, Qt::Key_Return);
        EXPECT_EQ(box.toPlainText(), QString(255, 'y')) << "typing past the limit is refused";
        QTest::keyClick(&box, Qt::Key_Backspace);
        // The limit counts bytes, not characters. After the Backspace 254 are used; é needs two,
        // which would make 256, so it is refused, while the plain "a" that follows makes 255 and
        // fits.
        QKeyEvent eacute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
        QApplication::sendEvent(&box, &eacute); // two bytes: no room
        QTest::keyClicks(&box, "a");
        EXPECT_EQ(box.toPlainText(), QString(254, 'y') + "a");
        // A paste replacing the selection is cut to what fits.
        QGuiApplication::clipboard()->setText(QString(300, 'p'));
        QTextCursor cursor = box.textCursor();
        // The selection runs from character 10 to the end. Replacing it frees 245 of the 255
        // bytes, so 245 of the 300 pasted letters go in. Counting the selected text as still
        // present would leave no room at all.
        cursor.setPosition(10);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        box.setTextCursor(cursor);
        box.paste();
        EXPECT_EQ(box.toPlainText(), QString(10, 'y') + QString(245, 'p'));
        ok();
    });
    EXPECT_EQ(show().slide(0).CaptionText.str(), std::string(10, 'y') + std::string(245, 'p'));
}

// Runs the same test once per key, as Delete and Backspace must both clear the whole path.
class RemovingTheSound : public PropertiesTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(RemovingTheSound, TakesTheMarkOffThePreviewAndOkOffTheTile) {
    const QString picture = writePicture("Photo.PNG");
    addSlide(picture, "/Sounds/Clip.WAV");
    // The expected tile is drawn by the same code that fills the grid, with no sound, so the
    // comparison covers the whole image and not just the mark.
    const QImage withoutMark = main->thumbs().tileForFile(picture, {}).tile;
    // The mark has to be there first, or its absence at the end would prove nothing.
    ASSERT_TRUE(hasAudioMark(show().thumb(0)));
    openAndAnswer(0, [this, &withoutMark] {
        dialog->audioFileEdit->setFocus();
        // One key press empties the box, where an ordinary line edit would delete a single
        // character. Play is disabled and the preview redrawn at once, while the slide itself
        // waits for OK.
        QTest::keyClick(dialog->audioFileEdit, GetParam());
        EXPECT_TRUE(dialog->audioFileEdit->text().isEmpty());
        EXPECT_FALSE(dialog->playSoundButton->isEnabled());
        EXPECT_EQ(dialog->previewTile(), withoutMark);
        // Again on an empty box: nothing more happens.
        QTest::keyClick(dialog->audioFileEdit, GetParam());
        EXPECT_EQ(dialog->previewTile(), withoutMark);
        ok();
    });
    EXPECT_TRUE(show().slide(0).AudioFile.empty());
    EXPECT_FALSE(hasAudioMark(show().thumb(0)));
    EXPECT_EQ(show().thumb(0), withoutMark);
}

INSTANTIATE_TEST_SUITE_P(DelOrBackspace, RemovingTheSound,
                         ::testing::Values(Qt::Key_Delete, Qt::Key_Backspace));

TEST_F(PropertiesTest, ABlankSlideShowsBlankAndLosesItsSoundToAWhitePreview) {
    addSlide("BLANK", "/Sounds/a.wav");
    openAndAnswer(0, [this] {
        // The box shows "blank" in small letters while the record holds "BLANK". The check at the
        // end makes sure that the shown form is not written back.
        EXPECT_EQ(dialog->imageFileEdit->text(), "blank");
        EXPECT_TRUE(hasAudioMark(dialog->previewTile()));
        QTest::keyClick(dialog->audioFileEdit, Qt::Key_Delete);
        // The preview must equal a tile drawn afresh from the blank picture without a mark, so no
        // remains of the mark may stay on the white.
        EXPECT_EQ(dialog->previewTile(), drawTile(blankScratch(), "BLANK", false));
        ok();
    });
    EXPECT_TRUE(show().slide(0).AudioFile.empty());
    const QImage& tile = show().thumb(0);
    // Compares just the 80 × 50 picture area at the top left and leaves out the rest of the tile.
    EXPECT_EQ(tile.copy(0, 0, 80, 50), blankScratch().copy(0, 0, 80, 50)) << "white picture";
    EXPECT_EQ(show().slide(0).ImageFile.str(), "BLANK");
}

TEST_F(PropertiesTest, AChosenSoundPlaysAndCancelLeavesTheSlideAsItWas) {
    const QString picture = writePicture("Photo.png");
    addSlide(picture);
    chosenSound = writeSound("Clip.WAV");
    ASSERT_FALSE(chosenSound.isEmpty());
    // Record and tile are both copied before the dialog opens, to compare with after Cancel.
    const TSlideRecord before = show().slide(0);
    const QImage tile = show().thumb(0);
    bool played = false;
    openAndAnswer(0, [&] {
        EXPECT_FALSE(dialog->playSoundButton->isEnabled());
        dialog->chooseSoundButton->click();
        // The slide has no sound yet, so the chooser begins in the folder of its picture.
        EXPECT_EQ(chooserStart, dir.path()) << "starts in the picture's folder";
        EXPECT_EQ(dialog->audioFileEdit->text(), chosenSound);
        EXPECT_TRUE(hasAudioMark(dialog->previewTile()));
        dialog->playSoundButton->click();
        // Noted while the dialog is open, because Cancel stops the sound and the state could not
        // be read afterwards.
        played = dialog->isPlayingSound();
        cancel();
    });
    EXPECT_TRUE(played);
    EXPECT_FALSE(dialog->isPlayingSound()) << "Cancel stops the sound";
    EXPECT_TRUE(sameBytes(show().slide(0), before));
    EXPECT_EQ(show().thumb(0), tile);
    EXPECT_FALSE(main->document().isModified());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // Enter in the audio box chooses too; OK stores the path and the marked tile.
    openAndAnswer(0, [this] {
        // Return in this box must open the chooser and not press the default button, which would
        // close the dialog with no sound chosen.
        QTest::keyClick(dialog->audioFileEdit, Qt::Key_Return);
        ok();
    });
    EXPECT_EQ(QFile::decodeName(show().slide(0).AudioFile.str().c_str()), chosenSound);
    EXPECT_TRUE(hasAudioMark(show().thumb(0)));
    EXPECT_EQ(show().thumb(0), main->thumbs().tileForFile(picture, chosenSound).tile);
}

TEST_F(PropertiesTest, SoundsThatCannotBeUsedGiveAMessageAndChangeNothing) {
    addSlide("BLANK");
    openAndAnswer(0, [this] {
        // A name too long for the record would be cut to another file's name.
        chosenSound = "/" + QString(300, 's') + ".wav";
        dialog->chooseSound();
        EXPECT_TRUE(dialog->audioFileEdit->text().isEmpty());
        EXPECT_FALSE(hasAudioMark(dialog->previewTile()));
        // A file that is not sound: Play reports it and the dialog stays.
        chosenSound = QString::fromStdString(sounds.writeBytes("notes.wav", "hello").string());
        dialog->chooseSound();
        dialog->playSoundButton->click();
        EXPECT_FALSE(dialog->isPlayingSound());
        EXPECT_TRUE(dialog->isVisible());
        cancel();
    });
    // One message comes from choosing and one from playing, in that order. ASSERT stops the test
    // here if there are fewer, since the next lines index the list.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith("Error: The path of")) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].startsWith("Error: Cannot play " + chosenSound))
        << messages[1].toStdString();
    EXPECT_TRUE(show().slide(0).AudioFile.empty());
}

TEST_F(PropertiesTest, TheCaptionFontGoesToTheBoxAndOnOkToTheRecord) {
    addSlide("BLANK");
    CaptionFont offered;
    // The colour keeps red in its lowest byte, so 0x0000FF is pure red, as the palette check below
    // confirms. Read as RRGGBB it would be blue.
    const CaptionFont chosen{"DejaVu Serif", 14, FontBold | FontItalic, 0x0000FF};
    dialog->setFontChooser([&](QWidget*, const CaptionFont& current) {
        offered = current;
        return std::optional<CaptionFont>(chosen);
    });
    openAndAnswer(0, [&] {
        dialog->fontButton->click();
        const QFont font = dialog->captionEdit->font();
        EXPECT_EQ(font.family(), "DejaVu Serif");
        EXPECT_EQ(font.pointSize(), 14);
        EXPECT_TRUE(font.bold() && font.italic() && !font.underline());
        EXPECT_EQ(dialog->captionEdit->palette().color(QPalette::Text), QColor(Qt::red));
        // A cancelled font dialog changes nothing.
        dialog->setFontChooser([](QWidget*, const CaptionFont&) { return std::nullopt; });
        dialog->fontButton->click();
        EXPECT_EQ(dialog->captionFont(), chosen);
        ok();
    });
    // The first chooser was offered the font of an untouched slide. The second one does not write
    // to `offered`, so the value is still from the first click.
    EXPECT_EQ(offered, (CaptionFont{"MS Sans Serif", 8, 0, 0}));
    const TSlideRecord& r = show().slide(0);
    EXPECT_EQ(r.TextFontName.str(), "DejaVu Serif");
    EXPECT_EQ(r.TextFontSize, 14);
    EXPECT_EQ(r.TextFontStyle, FontBold | FontItalic);
    EXPECT_EQ(r.TextFontColor, 0x0000FF);

    // The name has 43 characters and the record keeps 32, so the cut falls right after
    // "Thirty-Two".
    const QString longName = "Font Name Longer Than Thirty-Two Characters";
    dialog->setFontChooser([&](QWidget*, const CaptionFont& current) {
        CaptionFont f = current;
        f.name = longName;
        return std::optional<CaptionFont>(f);
    });
    openAndAnswer(0, [this] {
        dialog->fontButton->click();
        ok();
    });
    // `r` refers to the record in the show, not to a copy, so it shows what the second OK wrote.
    EXPECT_EQ(r.TextFontName.str(), longName.left(32).toStdString());
    EXPECT_EQ(r.TextFontSize, 14);
}

TEST_F(PropertiesTest, TheFontDialogKeepsWhatTheUserLeftAlone) {
    // A name this system lacks, a size beyond the dialog's range, odd style bits and a
    // system colour: confirmed untouched, they all stay.
    const CaptionFont stored{"MS Sans Serif", 200, 0x30, std::int32_t(0x80000008u)};
    // Queues an answer for the font dialog, which blocks inside askCaptionFont(), so this must be
    // called before it. The dialog is created by that call and cannot be reached beforehand; the
    // timer therefore looks up the active modal widget and finds the parts by object name. `act`
    // and `accept` are captured by copy because the helper has returned when the timer fires.
    auto answerFontDialog = [](std::function<void(QFontDialog&, QComboBox&)> act, bool accept) {
        QTimer::singleShot(0, [act, accept] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "captionFontDialog") {
                // Records a failure and carries on, and another modal dialog that stands in the
                // way is closed, so the blocked call can return.
                ADD_FAILURE() << "the font dialog is not open";
                if (dialog)
                    dialog->reject();
                return;
            }
            act(*dialog->findChild<QFontDialog*>("fontChooser"),
                *dialog->findChild<QComboBox*>("colourBox"));
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
    };
    answerFontDialog([](QFontDialog&, QComboBox&) {}, true);
    EXPECT_EQ(SlidePropertiesDialog::askCaptionFont(nullptr, stored), stored);

    answerFontDialog(
        [](QFontDialog&, QComboBox& colours) { colours.setCurrentIndex(colours.findText("Red")); },
        true);
    // Only the colour was picked, so name, size 200 and style 0x30 must come back as stored,
    // although the dialog's own widgets cannot show them all.
    CaptionFont expected = stored;
    expected.colour = 0x0000FF;
    EXPECT_EQ(SlidePropertiesDialog::askCaptionFont(nullptr, stored), expected);

    // Where this family is not installed Qt would put another in its place and the name check
    // would fail, so this part is left out there.
    if (QFontDatabase::families().contains("DejaVu Serif")) {
        answerFontDialog(
            [](QFontDialog& fonts, QComboBox&) {
                QFont serif("DejaVu Serif", 20);
                serif.setStyleName("Book"); // the upright style's name in this family
                serif.setUnderline(true);
                fonts.setCurrentFont(serif);
            },
            true);
        const std::optional<CaptionFont> picked =
            SlidePropertiesDialog::askCaptionFont(nullptr, stored);
        ASSERT_TRUE(picked);
        EXPECT_EQ(picked->name, "DejaVu Serif");
        EXPECT_EQ(picked->pointSize, 20);
        // Once a style is picked it replaces the stored one as a whole: the odd 0x30 bits are gone
        // and underline alone remains. The colour was not touched, so the system colour stays.
        EXPECT_EQ(picked->style, FontUnderline);
        EXPECT_EQ(picked->colour, stored.colour);
    }

    // A colour is picked first and the dialog then rejected, so the empty result shows that the
    // pick was dropped.
    answerFontDialog([](QFontDialog&, QComboBox& colours) { colours.setCurrentIndex(1); }, false);
    EXPECT_FALSE(SlidePropertiesDialog::askCaptionFont(nullptr, stored));
}

TEST_F(PropertiesTest, RightClickOrTheMenuOpensTheDialogForASlideOnly) {
    fillShow(3);
    QString shown;
    // Reads number and file name while the dialog is up, then cancels, so that no opening in this
    // test changes the show.
    auto capture = [&] {
        shown = dialog->imageNumberLabel->text() + " " + dialog->imageFileEdit->text();
        cancel();
    };
    whenOpen(capture);
    // The dialog opens on the press itself, and this call returns after the dialog has closed, so
    // the checks can follow directly.
    QTest::mousePress(gridViewport(), Qt::RightButton, {}, cellCentre(1));
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, "2 s1");
    EXPECT_EQ(main->currentPosition(), 1);

    // The empty cell after the last slide: nothing opens.
    whenOpen(capture);
    QTest::mousePress(gridViewport(), Qt::RightButton, {}, cellCentre(3));
    // No dialog opened, so no event loop has run the queued answer yet. It has to fire here, find
    // the dialog hidden and end; left pending, it would answer the next opening instead.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    // The press still moves the active cell, even to the empty place after the last slide.
    EXPECT_EQ(main->currentPosition(), 3);

    // The menu command acts on the active cell without moving it.
    grid().setActiveCell(0, 2);
    whenOpen(capture);
    main->propertiesAction->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, "3 s2");
    EXPECT_EQ(main->currentPosition(), 2);
    EXPECT_FALSE(main->document().isModified());

    whenOpen(capture);
    QTest::mousePress(gridViewport(), Qt::RightButton, {}, cellCentre(0));
    EXPECT_EQ(shown, "1 s0");
}

TEST_F(PropertiesTest, MotionGroupGivesTheSlideItsOwnTransitionAndFramesUndoably) {
    addSlide(writePicture("a.png"));
    const int second = addSlide(makePicture("b.png", {120, 80}, "PNG", Qt::yellow));
    ASSERT_TRUE(openAndAnswer(second, [this] {
        MotionGroup& motion = *dialog->motionGroup;
        EXPECT_EQ(motion.transitionBox->currentIndex(), 0) << "the show's choice";
        EXPECT_TRUE(motion.transitionBox->currentText().startsWith("Show's (Cut"));
        EXPECT_FALSE(motion.framePicker->isEnabled());
        // Entries are looked up by their data and not by index, so the order of the list may
        // change. Index 0 alone is fixed: it stands for the show's choice.
        motion.transitionBox->setCurrentIndex(motion.transitionBox->findData(int(TransitionKind::WipeLeft)));
        motion.transitionTimeBox->setValue(0.7);
        motion.panZoomBox->setCurrentIndex(motion.panZoomBox->findData(int(PanZoomMode::Frames)));
        EXPECT_TRUE(motion.framePicker->isEnabled());
        // The start frame dragged to the picture's left edge.
        FramePicker& picker = *motion.framePicker;
        // Frame 0 is the start frame. It is dragged by its centre, 200 pixels to the left, and the
        // check below asks only that its centre ends up left of the middle, 0.5.
        const QPointF start = picker.frameRect(0).center();
        QTest::mousePress(&picker, Qt::LeftButton, {}, start.toPoint());
        QTest::mouseMove(&picker, (start - QPointF(200, 0)).toPoint());
        QTest::mouseRelease(&picker, Qt::LeftButton, {}, (start - QPointF(200, 0)).toPoint());
        ok();
    }));
    const SlideMotion& own = main->document().motion(second);
    ASSERT_TRUE(own.transition);
    // The box counts seconds and the transition milliseconds: 0.7 becomes 700.
    EXPECT_EQ(*own.transition, (Transition{TransitionKind::WipeLeft, 700}));
    ASSERT_TRUE(own.panZoom);
    EXPECT_EQ(own.panZoom->mode, PanZoomMode::Frames);
    EXPECT_LT(own.panZoom->start.centreX, 0.5) << "moved left";
    // The first slide must keep the show's motion; the edit belongs to one slide.
    EXPECT_TRUE(main->document().motion(0).isDefault());

    main->document().undo();
    EXPECT_TRUE(main->document().motion(second).isDefault()) << "one undo takes the whole edit back";
    main->document().redo();
    EXPECT_EQ(main->document().motion(second).transition->kind, TransitionKind::WipeLeft);

    // Reopened, the group shows the slide's own choice; "Show's" gives it back to the show.
    ASSERT_TRUE(openAndAnswer(second, [this] {
        MotionGroup& motion = *dialog->motionGroup;
        EXPECT_EQ(motion.transitionBox->currentData().toInt(), int(TransitionKind::WipeLeft));
        EXPECT_DOUBLE_EQ(motion.transitionTimeBox->value(), 0.7);
        // Setting both boxes back to their first entry removes the slide's own values, so it
        // counts as default again and follows the show.
        motion.transitionBox->setCurrentIndex(0);
        motion.panZoomBox->setCurrentIndex(0);
        ok();
    }));
    EXPECT_TRUE(main->document().motion(second).isDefault());
}

TEST_F(PropertiesTest, MotionPreviewShowsTheTransitionIntoTheSlide) {
    addSlide(makePicture("red.png", {160, 90}, "PNG", Qt::red));
    const int second = addSlide(makePicture("blue.png", {160, 90}, "PNG", Qt::blue));
    EXPECT_FALSE(openAndAnswer(second, [this] {
        MotionGroup& motion = *dialog->motionGroup;
        motion.transitionBox->setCurrentIndex(motion.transitionBox->findData(int(TransitionKind::Crossfade)));
        motion.transitionTimeBox->setValue(1.0);
        MotionPreview& preview = *motion.preview;
        // A round has to be longer than the 1 s transition, as it also shows the slide before.
        EXPECT_GT(preview.roundMs(), 1000);
        const QPoint centre = preview.rect().center();
        preview.showMoment(500); // the slide before
        EXPECT_GT(QColor(preview.grab().toImage().pixel(centre)).red(), 200);
        // The preview holds the slide before for 1 s and then fades for 1 s, so 1500 ms is the
        // midpoint. Red falls from 255 and blue rises from 0, and both should be near 128; the
        // margin of 20 allows for rounding and scaling.
        preview.showMoment(1500); // halfway through the crossfade
        const QColor halfway(preview.grab().toImage().pixel(centre));
        EXPECT_NEAR(halfway.red(), 128, 20);
        EXPECT_NEAR(halfway.blue(), 128, 20);
        cancel();
    })) << "cancelled";
    EXPECT_TRUE(opened);
    EXPECT_TRUE(main->document().motion(second).isDefault()) << "a preview changes nothing";
}

TEST_F(PropertiesTest, ShowSettingsSetTheDefaultsOfEverySlideInOneUndoableStep) {
    addSlide(writePicture("a.png"));
    ShowSettingsDialog& settings = main->showSettingsDialog();
    bool checked = false;
    // Queued before the menu command, which blocks until the settings dialog closes. `checked`
    // proves afterwards that the answer ran with the dialog visible.
    QTimer::singleShot(0, &settings, [&] {
        checked = settings.isVisible();
        EXPECT_EQ(settings.windowTitle(), "Show Settings");
        EXPECT_FALSE(settings.transitionTimeBox->isEnabled()) << "a cut has no time";
        settings.transitionBox->setCurrentIndex(settings.transitionBox->findData(int(TransitionKind::Iris)));
        EXPECT_TRUE(settings.transitionTimeBox->isEnabled());
        settings.transitionTimeBox->setValue(2.5);
        settings.panZoomBox->setCurrentIndex(settings.panZoomBox->findData(int(PanZoomMode::Auto)));
        settings.okButton->click();
    });
    main->actions().showSettings->trigger();
    EXPECT_TRUE(checked);
    ShowMotion expected;
    // 2.5 s in the box is stored as 2500 ms.
    expected.transition = {TransitionKind::Iris, 2500};
    expected.panZoom = PanZoomMode::Auto;
    EXPECT_EQ(main->document().showMotion(), expected);
    EXPECT_TRUE(main->document().isModified());
    EXPECT_EQ(main->document().undoStack().undoText(), "Show Settings");
    // One undo takes back transition, time and pan together, and the show counts as unmodified
    // again.
    main->document().undo();
    EXPECT_TRUE(main->document().showMotion().isDefault());
    EXPECT_FALSE(main->document().isModified());

    // Cancel, and OK without a change, leave no step.
    QTimer::singleShot(0, &settings, [&] { settings.cancelButton->click(); });
    // Each opening needs its own timer, started beforehand, since a single-shot timer answers
    // once.
    settings.openForShow();
    QTimer::singleShot(0, &settings, [&] { settings.okButton->click(); });
    settings.openForShow();
    EXPECT_FALSE(main->document().isModified());
    EXPECT_FALSE(main->document().canUndo());
}

// The Music page: tracks added in order (a file that is no sound refused by its name), moved,
// and the settings; OK makes one undoable step of it all.
TEST_F(PropertiesTest, ShowSettingsMusicPageEditsTheMusicInOneUndoableStep) {
    addSlide(writePicture("a.png"));
    const QString first = writeSound("first.wav"), second = writeSound("second.wav");
    const QString notSound = QString::fromStdString(sounds.writeBytes("notes.wav", "hello").string());
    ShowSettingsDialog& settings = main->showSettingsDialog();
    MusicPage& page = *settings.musicPage;
    // The chooser captures this list by reference, so giving it a new value before the second
    // click changes what is offered.
    QStringList offered{first, notSound};
    page.setFileChooser([&](QWidget*) { return offered; });
    QString refusal;
    // Catches the refusal text in a variable, so the test can check which file it names.
    page.setRefusal([&](const QString& message) { refusal = message; });
    bool checked = false;
    QTimer::singleShot(0, &settings, [&] {
        checked = settings.isVisible();
        settings.pages->setCurrentWidget(&page);
        EXPECT_FALSE(page.fitButton->isEnabled()) << "no music to fit to";
        page.addButton->click();
        // Two files were offered and one was refused. The good one is still added, which is why
        // the list holds two tracks after the next click.
        EXPECT_TRUE(refusal.contains("notes.wav")) << refusal.toStdString();
        offered = {second};
        page.addButton->click();
        ASSERT_EQ(page.trackList->count(), 2);
        // The second track is selected and moved up, so second.wav comes to stand before
        // first.wav, as in the expected list below.
        page.trackList->setCurrentRow(1);
        page.upButton->click();
        EXPECT_EQ(page.trackList->item(0)->text(), "second.wav");
        page.volumeBox->setValue(60);
        // The fades are entered in seconds and stored in milliseconds: 2.5 becomes 2500 and 4
        // becomes 4000.
        page.fadeInBox->setValue(2.5);
        page.fadeOutBox->setValue(4);
        page.duckBox->setValue(18);
        settings.okButton->click();
    });
    main->actions().showSettings->trigger();
    ASSERT_TRUE(checked);
    ShowMusic expected;
    expected.tracks = {QFile::encodeName(second).toStdString(), QFile::encodeName(first).toStdString()};
    expected.volumePercent = 60;
    expected.fadeInMs = 2500;
    expected.fadeOutMs = 4000;
    expected.duckDb = 18;
    EXPECT_EQ(main->document().music(), expected);
    EXPECT_EQ(main->document().undoStack().undoText(), "Show Settings");
    // The extension is the part of the document that goes into the file, so the music has to be
    // there as well as in music().
    EXPECT_EQ(main->document().extension().music, expected) << "saved with the show";
    main->document().undo();
    EXPECT_TRUE(main->document().music().isEmpty());
    EXPECT_FALSE(main->document().isModified());
}

// "Fit Show to Music" spreads the free slides over one pass of the tracks at once, as one
// undoable step; the slide that holds for its sound keeps its time.
TEST_F(PropertiesTest, FitShowToMusicSpreadsTheSlidesInOneUndoableStep) {
    addSlide(writePicture("a.png"));
    addSlide(writePicture("b.png"), writeSound("voice.wav")); // 3 s, shorter than its delay
    addSlide(writePicture("c.png"));
    TSlideRecord held = main->document().slide(1);
    held.UseAudioTime = 1;
    held.DelaySeconds = 2;
    // The record is changed in a copy and put back with its own tile, so just the timing of the
    // slide differs.
    main->document().replace(1, held, main->document().tile(1));
    // Makes the prepared show the saved state. Without it the changes above would count as
    // unsaved, and the last check could not hold after one undo.
    main->document().markSaved();
    const QString music = QString::fromStdString(sounds.writeSine("music.wav", 8000, 1, 20000, 440, 0.2).string());
    ShowSettingsDialog& settings = main->showSettingsDialog();
    settings.musicPage->setFileChooser([&](QWidget*) { return QStringList{music}; });
    QTimer::singleShot(0, &settings, [&] {
        settings.musicPage->addButton->click();
        // The fit acts on the document at once, without waiting for OK, so the Cancel below drops
        // the added track but not the new delays.
        settings.musicPage->fitButton->click();
        EXPECT_TRUE(settings.musicPage->fitNote->text().contains("20.0 s"))
            << settings.musicPage->fitNote->text().toStdString();
        settings.cancelButton->click();
    });
    settings.openForShow();
    ShowDocument& document = main->document();
    // The music lasts 20 s and the held slide takes 3 s for its sound, which leaves 17 s for the
    // two free slides. In whole seconds that is 9 and 8, with the odd second going to the earlier
    // slide.
    EXPECT_EQ(document.slide(0).DelaySeconds, 9);
    EXPECT_EQ(document.slide(1).DelaySeconds, 2);
    EXPECT_EQ(document.slide(2).DelaySeconds, 8);
    EXPECT_EQ(document.undoStack().undoText(), "Fit Show to Music");
    EXPECT_TRUE(document.music().isEmpty()) << "Cancel keeps the music as it was";
    // One undo restores both free slides, and the held one had not changed. The show is back at
    // its saved state.
    document.undo();
    EXPECT_EQ(document.slide(0).DelaySeconds, SlideDefaults{}.delaySeconds);
    EXPECT_EQ(document.slide(1).DelaySeconds, 2);
    EXPECT_FALSE(document.isModified());
}

} // namespace
} // namespace slidora::test
