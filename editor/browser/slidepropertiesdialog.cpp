/*
 * Edits one slide's properties in a reused modal window. openForSlide has loadSlide copy the
 * slide's record into the widgets and keep that starting state in mLoaded; after OK the
 * differences go into the slide's current record, which returns to the document with the preview
 * tile and the motion as one undo step. The sound path, caption font and tile are held in members,
 * and setAudioFile, applyCaptionFont and setPreview keep the widgets in step with them. Cancelling
 * leaves the document untouched, because the editing methods change only the dialog's own state.
 */
#include "editor/browser/slidepropertiesdialog.h"

#include "editor/document/showdocument.h"
#include "editor/motion/motiongroup.h"
#include "editor/shell/confirmdialog.h"
#include "editor/shell/help.h"
#include "editor/show/audiomark.h"
#include "editor/show/slidethumbs.h"
#include "editor/show/slidetile.h"
#include "platform/media/mediaplayer.h"
#include "platform/table/numericfield.h"
#include "platform/table/tiletable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <filesystem>

namespace slidora {

namespace {

constexpr int PropertiesHelpTopic = 40;
constexpr int PreviewWidth = 66;
constexpr int PreviewHeight = 50;

// The caption limit counts bytes, not QChars: "é" is one QChar but takes two bytes.
qsizetype utf8Size(const QString& text) {
    return text.toUtf8().size();
}

/// The caption box. It takes no more text than a record can keep: typing that would pass
/// MaxCaptionTextBytes is refused with a beep, and a paste or drop is cut to fit, so nothing
/// the user sees is lost when the caption is stored. Deleting is always possible.
class CaptionEdit : public QPlainTextEdit {
public:
    explicit CaptionEdit(QWidget* parent) : QPlainTextEdit(parent) {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control instead of going into the caption.
        setTabChangesFocus(true);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Qt reports Enter as a carriage return, which is not printable and would slip past
        // insertsText, so it is measured as the one-byte line break it inserts.
        const bool newLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const QString typed = newLine ? QStringLiteral("\n") : event->text();
        // With 254 bytes in the box and nothing selected there is room for one: "a" goes in, "é"
        // is refused. Keys that insert nothing skip the test, so Backspace and the arrows work in
        // a full box.
        if (insertsText(event, typed) && roomFor() < utf8Size(typed)) {
            QApplication::beep();
            // An accepted key stops here. A refused Enter that went on to the dialog would press
            // the default OK button.
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    // Qt sends both pastes and drops through here, so this one override limits them both. Content
    // without text is ignored.
    void insertFromMimeData(const QMimeData* source) override {
        if (!source || !source->hasText())
            return;
        const QByteArray text = source->text().toUtf8();
        // The room is negative if the box already holds more than the limit, and converting a
        // negative number to size_t would turn it into a huge one.
        const qsizetype room = std::max<qsizetype>(roomFor(), 0);
        const std::size_t fits =
            utf8CutLength(std::string_view(text.constData(), text.size()), std::size_t(room));
        if (fits < std::size_t(text.size()))
            QApplication::beep();
        // insertPlainText replaces the selection, which is why roomFor counts the selected bytes
        // as free.
        insertPlainText(QString::fromUtf8(text.left(qsizetype(fits))));
    }

    // Text from an input method does not come through keyPressEvent, so it is measured here. A
    // commit that is too long is refused whole; while composing, the commit string is empty and
    // passes as long as the room is not negative.
    void inputMethodEvent(QInputMethodEvent* event) override {
        if (roomFor() < utf8Size(event->commitString())) {
            QApplication::beep();
            event->accept();
            return;
        }
        QPlainTextEdit::inputMethodEvent(event);
    }

private:
    // Tells typing from commands. Ctrl+V is not typing here; its text is measured in
    // insertFromMimeData.
    static bool insertsText(const QKeyEvent* event, const QString& text) {
        if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        return text == QStringLiteral("\n") || text.at(0).isPrint();
    }

    /// Bytes that may still be added once the selection (which the input replaces) is gone.
    qsizetype roomFor() const {
        // Qt separates selected lines with U+2029, three bytes in UTF-8, where toPlainText has a
        // one-byte line break. Uncorrected, a selected "ab" and "cd" on two lines would count as 7
        // bytes instead of 5 and make the room 2 bytes too large.
        QString selected = textCursor().selectedText();
        selected.replace(QChar::ParagraphSeparator, '\n');
        // For example, 250 bytes in the box with 10 of them selected leave 255 - (250 - 10) = 15.
        return MaxCaptionTextBytes - (utf8Size(toPlainText()) - utf8Size(selected));
    }
};

// Red is in the lowest byte, so Maroon is 0x000080 and Navy 0x800000, the reverse of the usual
// RRGGBB notation.
struct NamedColour {
    const char* name;
    std::int32_t stored; // 0x00BBGGRR
};

// The colour choices of the standard font dialog, in its order.
constexpr std::array<NamedColour, 16> StandardColours = {{
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
}};

QIcon swatch(std::int32_t stored) {
    QPixmap pixmap(16, 12);
    pixmap.fill(captionColour(stored));
    return QIcon(pixmap);
}

/// The colour box: the 16 standard colours, and first the stored colour when it is none of
/// them, so that leaving the box alone keeps it.
QComboBox* colourBox(QWidget* parent, std::int32_t current) {
    auto* box = new QComboBox(parent);
    box->setObjectName("colourBox");
    const bool standard = std::any_of(StandardColours.begin(), StandardColours.end(),
                                      [&](const NamedColour& c) { return c.stored == current; });
    // The extra row shifts the others by one: Red is at index 9 without it and at 10 with it, so
    // rows are looked up by their data and not by a fixed index.
    if (!standard)
        box->addItem(swatch(current), "Custom", current);
    for (const NamedColour& c : StandardColours)
        box->addItem(swatch(c.stored), c.name, c.stored);
    // The stored colour is in the list by now, either as a standard row or as "Custom", so
    // findData cannot return -1.
    box->setCurrentIndex(box->findData(current));
    return box;
}

// Links stay unresolved, so the record gets the path the user picked and not the link's target.
// Cancelling gives an empty string, which chooseSound takes as no change.
QString defaultSoundChooser(QWidget* parent, const QString& startFolder) {
    // Qt's own file dialog: its filter ignores letter case, so "CLIP.WAV" is listed too.
    return QFileDialog::getOpenFileName(parent, "Open", startFolder, soundFileFilter(), nullptr,
                                        QFileDialog::DontUseNativeDialog |
                                            QFileDialog::DontResolveSymlinks);
}

// Without a confirm box the beep is the only sign of the error.
void showError(const QString& text) {
    QApplication::beep();
    if (ConfirmDialog* box = confirmBox())
        box->showMessage("Error", text);
}

} // namespace

// Builds the widgets and the player once; loadSlide fills the fields at each opening. The document
// and the thumbs are kept as references, so both must outlive the dialog.
SlidePropertiesDialog::SlidePropertiesDialog(ShowDocument& document, SlideThumbs& thumbs,
                                             QWidget* parent)
    : QDialog(parent), mDocument(document), mThumbs(thumbs),
      mPlayer(std::make_unique<MediaPlayer>()), mChooseSound(defaultSoundChooser),
      mChooseFont(askCaptionFont) {
    setObjectName("SlidePropertiesDialog");
    setWindowTitle("Image Properties");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    createControls();
}

// Defined here because the header only declares MediaPlayer, and unique_ptr needs the complete
// type to delete it.
SlidePropertiesDialog::~SlidePropertiesDialog() = default;

void SlidePropertiesDialog::createControls() {
    imageNumberLabel = new QLabel(this);
    imageNumberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    imageNumberLabel->setMinimumWidth(28);
    delayField = new NumericField(1, 255, this);
    delayField->setFixedWidth(48);
    imageFileEdit = new QLineEdit(this);
    imageFileEdit->setReadOnly(true);
    audioFileEdit = new QLineEdit(this);
    audioFileEdit->setReadOnly(true);
    // The box is read-only, so eventFilter gives Enter, Delete and Backspace their meaning before
    // the box sees them.
    audioFileEdit->installEventFilter(this);
    chooseSoundButton = new QToolButton(this);
    chooseSoundButton->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    chooseSoundButton->setToolTip("Open audio file");
    chooseSoundButton->setAccessibleName(chooseSoundButton->toolTip()); // an icon names nothing
    playSoundButton = new QToolButton(this);
    playSoundButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    playSoundButton->setToolTip("Play audio file");
    playSoundButton->setAccessibleName(playSoundButton->toolTip());
    useAudioTimeCheck = new QCheckBox("&Use Time of Attached Audio when Available", this);
    showTextCheck = new QCheckBox("&Show text with image", this);
    captionEdit = new CaptionEdit(this);
    captionEdit->setMinimumSize(300, 80);
    captionEdit->setAccessibleName("Caption");
    fontButton = new QPushButton("&Text Properties", this);
    motionGroup = new MotionGroup(this);
    okButton = new QPushButton("OK", this);
    okButton->setDefault(true);
    cancelButton = new QPushButton("Cancel", this);

    // The preview keeps its pixel size whatever the screen's font size.
    auto* previewPanel = new QFrame(this);
    previewPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    previewLabel = new QLabel(previewPanel);
    previewLabel->setFixedSize(PreviewWidth, PreviewHeight);
    auto* panelLayout = new QVBoxLayout(previewPanel);
    panelLayout->setContentsMargins(4, 4, 4, 4);
    panelLayout->addWidget(previewLabel);
    // The layout already holds the fixed-size label at this point, so the size hint covers the
    // picture, the margins and the frame.
    previewPanel->setFixedSize(previewPanel->sizeHint());

    // A buddy gets the focus when the underlined letter of its label is pressed, so Alt+M leads to
    // the delay field.
    auto buddyLabel = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    auto* topRow = new QHBoxLayout;
    topRow->addWidget(new QLabel("Image:", this));
    topRow->addWidget(imageNumberLabel);
    topRow->addStretch();
    topRow->addWidget(buddyLabel("Ti&me:", delayField));
    topRow->addWidget(delayField);
    topRow->addWidget(new QLabel("seconds", this));

    auto* audioRow = new QHBoxLayout;
    audioRow->addWidget(audioFileEdit);
    audioRow->addWidget(chooseSoundButton);
    audioRow->addWidget(playSoundButton);
    auto* soundColumn = new QVBoxLayout;
    soundColumn->addWidget(buddyLabel("&Audio File:", audioFileEdit));
    soundColumn->addLayout(audioRow);
    soundColumn->addWidget(useAudioTimeCheck);
    soundColumn->addWidget(showTextCheck);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(previewPanel, 0, Qt::AlignTop);
    pictureRow->addLayout(soundColumn, 1);

    auto* fields = new QVBoxLayout;
    fields->addLayout(topRow);
    fields->addWidget(buddyLabel("&Image File:", imageFileEdit));
    fields->addWidget(imageFileEdit);
    fields->addLayout(pictureRow);
    fields->addWidget(captionEdit, 1);
    fields->addWidget(fontButton, 0, Qt::AlignLeft);
    fields->addWidget(motionGroup);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto* outer = new QHBoxLayout(this);
    outer->addLayout(fields, 1);
    outer->addLayout(buttons);

    connect(chooseSoundButton, &QToolButton::clicked, this, &SlidePropertiesDialog::chooseSound);
    connect(playSoundButton, &QToolButton::clicked, this, &SlidePropertiesDialog::playSound);
    connect(fontButton, &QPushButton::clicked, this, &SlidePropertiesDialog::editCaptionFont);
    // OK goes through confirm and not straight to accept, so an invalid delay keeps the dialog
    // open.
    connect(okButton, &QPushButton::clicked, this, &SlidePropertiesDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool SlidePropertiesDialog::openForSlide(int position) {
    if (position < 0 || position >= mDocument.slideCount())
        return false;
    // removeSound reads this flag to decide how the tile is drawn again.
    mEditingSlide = true;
    mPosition = position;
    loadSlide(mDocument.slide(position), mDocument.tile(position), position);
    const bool confirmed = exec() == QDialog::Accepted;
    // Slides added while the dialog was open (a hand-off, say) come after this one; a show
    // that no longer holds the position gets nothing.
    if (confirmed && position < mDocument.slideCount()) {
        // OK marks the show modified even when nothing changed, so it is always one step.
        TSlideRecord edited = mDocument.slide(position);
        // The record was read again after exec, and only fields that differ from mLoaded are
        // written. A change made to another field while the dialog was open therefore survives.
        writeFields(editedFields(), mLoaded, edited);
        // Must come before both edits: the step spans the rest of this block, so one undo takes
        // back the record, the tile and the motion together.
        ShowDocument::Step step(mDocument, tr("Image Properties"));
        mDocument.replace(position, edited, mPreview);
        mDocument.setSlideMotion(position, motionGroup->edited());
    }
    mEditingSlide = false;
    return confirmed;
}

void SlidePropertiesDialog::loadSlide(const TSlideRecord& record, const QImage& tile,
                                      int position) {
    mLoaded = fieldsFromRecord(record);
    // Decodes the raw bytes with the file-system encoding, so the path can be used to open the
    // file.
    mImagePath = QFile::decodeName(
        QByteArray(record.ImageFile.view().data(), qsizetype(record.ImageFile.view().size())));
    delayField->setValue(mLoaded.delaySeconds);
    delayField->validateAndMark();
    // A slide without a tile gets one drawn without a picture, so the preview is never a null
    // image here.
    setPreview(tile.isNull() ? drawTile({}, mImagePath, false) : tile);
    imageNumberLabel->setText(QString::number(position + 1));
    imageFileEdit->setText(mLoaded.imageFile);
    captionEdit->setPlainText(mLoaded.caption);
    // The box may show the text a little differently (it turns no-break spaces into plain
    // ones): compare later edits with what it shows, not with the record.
    mLoaded.caption = captionEdit->toPlainText();
    // Must be set before applyCaptionFont, which reads mFont.
    mFont = mLoaded.font;
    applyCaptionFont();
    useAudioTimeCheck->setChecked(mLoaded.useAudioTime);
    showTextCheck->setChecked(mLoaded.showText);
    setAudioFile(mLoaded.audioFile);
    // Gives an empty path for a blank slide or a position outside the show. The first slide asks
    // for position -1 as its predecessor and gets the empty path.
    const auto pictureOf = [this](int p) {
        if (p < 0 || p >= mDocument.slideCount() || mDocument.slide(p).isBlank()) return QString();
        return QFile::decodeName(QByteArray(mDocument.slide(p).ImageFile.view().data(),
                                            qsizetype(mDocument.slide(p).ImageFile.view().size())));
    };
    motionGroup->load(mDocument.showMotion(), mDocument.motion(position), pictureOf(position),
                      pictureOf(position - 1), position);
    delayField->setFocus();
}

// Sets the member, the text box and the Play button together. A path of spaces alone is trimmed to
// nothing and counts as no sound.
void SlidePropertiesDialog::setAudioFile(const QString& path) {
    mAudioFile = path.trimmed();
    audioFileEdit->setText(mAudioFile);
    playSoundButton->setEnabled(!mAudioFile.isEmpty());
}

// Keeps the whole tile, since OK stores it with the slide, and shows only its picture area.
void SlidePropertiesDialog::setPreview(QImage tile) {
    mPreview = std::move(tile);
    previewLabel->setPixmap(
        QPixmap::fromImage(tilePart(mPreview, QSize(PreviewWidth, PreviewHeight))));
}

void SlidePropertiesDialog::applyCaptionFont() {
    captionEdit->setFont(toQFont(mFont));
    QPalette palette = captionEdit->palette();
    palette.setColor(QPalette::Text, captionColour(mFont.colour));
    captionEdit->setPalette(palette);
}

// Starts from mLoaded so that a field without an editor, such as the read-only image file,
// compares equal and is not written.
SlideFields SlidePropertiesDialog::editedFields() const {
    SlideFields f = mLoaded;
    f.delaySeconds = delayField->value();
    f.useAudioTime = useAudioTimeCheck->isChecked();
    f.showText = showTextCheck->isChecked();
    f.audioFile = mAudioFile;
    f.caption = captionEdit->toPlainText();
    f.font = mFont;
    return f;
}

void SlidePropertiesDialog::chooseSound() {
    // Starts in the folder of the present sound, else in the image's folder. An image name without
    // a slash, such as "blank", gives no folder; absolutePath would turn it into the working
    // directory.
    const QString start = !mAudioFile.isEmpty()      ? QFileInfo(mAudioFile).absolutePath()
                          : mImagePath.contains('/') ? QFileInfo(mImagePath).absolutePath()
                                                     : QString();
    const QString chosen = mChooseSound ? mChooseSound(this, start) : QString();
    if (chosen.isEmpty())
        return;
    // Checked before anything changes, so a refused path leaves the earlier sound and preview in
    // place.
    if (!pathFitsRecord(chosen)) {
        showError("The path of " + QFileInfo(chosen).fileName() +
                  " is longer than 255 characters. Move the sound to a shorter path.");
        return;
    }
    setAudioFile(chosen);
    QImage tile = mPreview;
    QPainter painter(&tile);
    drawAudioMark(painter);
    // The painter must finish before its image is moved away.
    painter.end();
    setPreview(std::move(tile));
}

void SlidePropertiesDialog::removeSound() {
    // Without a sound there is no mark to remove, so the picture is not read again.
    if (!mAudioFile.isEmpty()) {
        stopSound();
        // The mark was drawn over the picture, so the tile is drawn again from the image
        // file; one that cannot be read any more gives a tile without a picture.
        if (mEditingSlide)
            setPreview(mThumbs.tileForFile(mImagePath, QString()).tile);
        else
            setPreview(drawTile({}, mImagePath, false));
    }
    // Cleared last, because the test above needs the old path.
    setAudioFile(QString());
}

void SlidePropertiesDialog::playSound() {
    if (mAudioFile.isEmpty())
        return;
    const std::filesystem::path file(QFile::encodeName(mAudioFile).toStdString());
    // Play is tried only after a successful open, so the message shown belongs to the first step
    // that failed.
    MediaResult result = mPlayer->open(file);
    if (result.ok)
        result = mPlayer->play();
    if (!result.ok)
        showError("Cannot play " + mAudioFile + ": " + QString::fromStdString(result.message));
}

bool SlidePropertiesDialog::isPlayingSound() const {
    return mPlayer->isPlaying();
}

// Runs at each closing, even when no sound was opened, so the player must accept stop and close in
// that state.
void SlidePropertiesDialog::stopSound() {
    mPlayer->stop();
    mPlayer->close();
}

void SlidePropertiesDialog::editCaptionFont() {
    if (!mChooseFont)
        return;
    // Cancelling returns no font and changes nothing. A chosen font stays in the dialog until OK
    // stores it.
    if (const std::optional<CaptionFont> chosen = mChooseFont(this, mFont)) {
        mFont = *chosen;
        applyCaptionFont();
    }
}

void SlidePropertiesDialog::confirm() {
    // This check keeps the promise writeFields relies on, a delay of 1 to 255. On failure the text
    // is selected so that typing replaces it.
    if (!delayField->validateAndMark()) {
        QApplication::beep();
        delayField->setFocus();
        delayField->selectAll();
        return;
    }
    accept();
}

// Both accept and reject end in done, so stopping the sound here covers them both.
void SlidePropertiesDialog::done(int result) {
    stopSound();
    QDialog::done(result);
}

bool SlidePropertiesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == audioFileEdit && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            chooseSound();
            // Returning true consumes the key. Passed on, Enter would reach the dialog and press
            // OK.
            return true;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            removeSound();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SlidePropertiesDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        openHelpTopic(PropertiesHelpTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

std::optional<CaptionFont> SlidePropertiesDialog::askCaptionFont(QWidget* parent,
                                                                 const CaptionFont& current) {
    QDialog dialog(parent);
    dialog.setObjectName("captionFontDialog");
    dialog.setWindowTitle("Font");
    auto* fonts = new QFontDialog(&dialog);
    fonts->setObjectName("fontChooser");
    // QFontDialog is a window by default; this flag makes it an ordinary child that fits in the
    // layout.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setCurrentFont(toQFont(current));
    // Taken after the font is set and before the user can act. Later comparisons use what the box
    // shows, which may differ from the stored font.
    const QFont shown = fonts->currentFont();
    QComboBox* colours = colourBox(&dialog, current.colour);
    const int shownColour = colours->currentIndex();
    auto* colourLabel = new QLabel("&Colour:", &dialog);
    colourLabel->setBuddy(colours);
    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(colours);
    colourRow->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;

    const QFont chosen = fonts->currentFont();
    // Starts from the stored font and replaces only what the user changed. If an unknown stored
    // name is shown as another family and the user only picks bold, the style changes and the
    // stored name stays.
    CaptionFont result = current;
    // The box shows the nearest installed family for a name it does not know; only a family
    // the user picked replaces the stored name.
    if (chosen.family() != shown.family())
        result.name = chosen.family();
    // Qt gives -1 for a font sized in pixels, so a size that is not positive is never stored.
    if (chosen.pointSize() != shown.pointSize() && chosen.pointSize() > 0)
        result.pointSize = chosen.pointSize();
    if (styleBitsOf(chosen) != styleBitsOf(shown))
        result.style = styleBitsOf(chosen);
    // The rows do not change while the dialog is open, so comparing indexes is enough to see a new
    // choice.
    if (colours->currentIndex() != shownColour)
        result.colour = colours->currentData().toInt();
    return result;
}

} // namespace slidora
