#pragma once
// The "Image Properties" window: the display time, sound, caption and caption font of one
// slide, and its motion (how it comes in and moves). Created once at start-up and reused; every opening loads all its fields from the
// slide, and only "OK" writes them back (with the slide's tile, which carries the audio mark).
//
// User-interface thread only. The dialog is modal; the grid's right click and Edit > Image
// Properties open it through openForSlide().

#include "editor/browser/slideproperties.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace slidora {

class ShowDocument;
class SlideThumbs;
class MediaPlayer;
class MotionGroup;
class NumericField;

class SlidePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    /// Edits slides of `document`; tiles drawn again are made by `thumbs`.
    SlidePropertiesDialog(ShowDocument& document, SlideThumbs& thumbs, QWidget* parent = nullptr);
    ~SlidePropertiesDialog() override;

    /// Opens the dialog for the slide at `position` of `main`'s show and, on "OK", writes the
    /// changed fields and the tile back, marks the show modified and repaints the grid. Nothing
    /// opens for a position without a slide. True when the slide was confirmed.
    bool openForSlide(int position);

    /// The file dialog for a sound: returns the chosen path, or an empty text when cancelled.
    /// Replaceable so tests can answer it.
    using SoundChooser = std::function<QString(QWidget* parent, const QString& startFolder)>;
    void setSoundChooser(SoundChooser chooser) { mChooseSound = std::move(chooser); }
    /// The font dialog: returns the chosen font, or nothing when cancelled.
    using FontChooser =
        std::function<std::optional<CaptionFont>(QWidget* parent, const CaptionFont& current)>;
    void setFontChooser(FontChooser chooser) { mChooseFont = std::move(chooser); }

    /// The standard font dialog with the caption's colour: a font chooser without buttons of
    /// its own, a box of the 16 standard colours, "OK" and "Cancel". Whatever the user leaves
    /// as it was shown keeps its stored value (a name the system does not know, a size beyond
    /// the box's range, a colour outside the 16).
    static std::optional<CaptionFont> askCaptionFont(QWidget* parent, const CaptionFont& current);

    QLabel* imageNumberLabel;       ///< slide index + 1
    NumericField* delayField;       ///< "Ti&me:", 1..255 seconds
    QLineEdit* imageFileEdit;       ///< "&Image File:", read-only
    QLabel* previewLabel;           ///< the tile's 66 × 50 picture area
    QLineEdit* audioFileEdit;       ///< "&Audio File:", read-only; Enter chooses, Del removes
    QToolButton* chooseSoundButton; ///< "Open audio file"
    QToolButton* playSoundButton;   ///< "Play audio file"
    QCheckBox* useAudioTimeCheck;   ///< "&Use Time of Attached Audio when Available"
    QCheckBox* showTextCheck;       ///< "&Show text with image"
    QPlainTextEdit* captionEdit;    ///< the caption, shown in its font
    QPushButton* fontButton;        ///< "&Text Properties"
    MotionGroup* motionGroup;       ///< "Motion": the slide's transition and pan-and-zoom
    QPushButton* okButton;
    QPushButton* cancelButton;

    /// The whole 80 × 70 tile the preview shows the top-left of; it becomes the slide's tile
    /// on "OK".
    const QImage& previewTile() const { return mPreview; }
    /// The caption font as it will be stored.
    const CaptionFont& captionFont() const { return mFont; }
    /// Whether a sound started with Play is still playing.
    bool isPlayingSound() const;

    /// Chooses a sound through the sound chooser; the audio mark goes on the preview.
    void chooseSound();
    /// Plays the sound of the audio box without waiting for its end.
    void playSound();
    /// Removes the sound: the preview is drawn again without the audio mark.
    void removeSound();
    /// Edits the caption font through the font chooser.
    void editCaptionFont();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// Every way of closing stops the sound, also the window's close box and Escape.
    void done(int result) override;

private:
    void createControls();
    void loadSlide(const TSlideRecord& record, const QImage& tile, int position);
    void setAudioFile(const QString& path);
    void setPreview(QImage tile);
    void applyCaptionFont();
    void confirm();
    SlideFields editedFields() const;
    void stopSound();

    ShowDocument& mDocument;
    SlideThumbs& mThumbs;
    bool mEditingSlide = false; ///< opened for a slide of the document
    int mPosition = 0;
    QString mImagePath;  ///< the slide's image file as stored, for drawing the tile again
    SlideFields mLoaded; ///< the fields as they were opened
    CaptionFont mFont;
    QString mAudioFile;
    QImage mPreview;
    std::unique_ptr<MediaPlayer> mPlayer;
    SoundChooser mChooseSound;
    FontChooser mChooseFont;
};

} // namespace slidora
