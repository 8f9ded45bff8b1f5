/*
 * Runs the shared question window, from measuring its text to returning the answer. ask() calls
 * prepareForShow(), which picks buttons and a base width from the options, widens the window for
 * long text through widthForText(), and lets placeLabels() wrap what still does not fit and push
 * the buttons down. The answer then comes from the installed answerer or from a modal loop. Option
 * flags persist between questions, while the default answer and the label geometry are reset by
 * each ask().
 */
#include "editor/shell/confirmdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

namespace slidora {

namespace {
// Null until setConfirmBox() is called, and not owned here. askToOverwrite() dereferences it
// unchecked, so the window must be registered before that.
ConfirmDialog* gConfirmBox = nullptr;
constexpr int ButtonTop = 80;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int LabelLeft = 56;
constexpr int LabelWidth = 393;
constexpr int LineHeight = 22;
constexpr int Margin = 12;
/// The widest the window grows for a long message.
constexpr int MaxGrownWidth = 760;

/// Lays `layout` out in lines of `width`, breaking between words where it can and inside a
/// word (a long path) where it must; returns the height taken.
int layOutWrapped(QTextLayout& layout, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetrics metrics(layout.font());
    int height = 0;
    layout.beginLayout();
    // createLine() returns an invalid line once the text is used up, which ends the loop. Each
    // line needs its width before the next is created, because the width decides where the next
    // one starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += metrics.lineSpacing();
    }
    layout.endLayout();
    return height;
}

int wrappedHeight(const QString& text, const QFont& font, int width) {
    // Empty text takes no height here; placeLabels() still gives its label one LineHeight.
    if (text.isEmpty()) return 0;
    QTextLayout layout(text, font);
    return layOutWrapped(layout, width);
}

/// A label whose plain text wraps inside long words too, so a long path is shown whole.
class WrappingLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's own painting, so rich text, pixmaps and alignment have no effect on these
    // labels. The text is laid out afresh at the current width by the same function that measures
    // it, so painted and reserved heights agree.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        QTextLayout layout(text(), font());
        const int height = layOutWrapped(layout, contentsRect().width());
        // One line sits in the middle of its box, as a plain label's does.
        const int top = height < this->height() && layout.lineCount() == 1
                            ? (this->height() - height) / 2
                            : 0;
        layout.draw(&painter, QPointF(contentsRect().left(), contentsRect().top() + top));
    }
};

int singleLineWidth(const QLabel& label) {
    const QFontMetrics metrics(label.font());
    return metrics.horizontalAdvance(label.text());
}
} // namespace

ConfirmDialog* confirmBox() { return gConfirmBox; }

int askToOverwrite() {
    ConfirmDialog& box = *confirmBox();
    QApplication::beep();
    box.messageLabel->setText("File already exists, overwrite older file?");
    box.detailLabel->clear();
    // The window keeps its options between questions, so both are set here: after a showMessage()
    // informationMode would still be true and Yes would be hidden.
    box.offerCancel = false;
    box.informationMode = false;
    return box.ask();
}
void setConfirmBox(ConfirmDialog* box) { gConfirmBox = box; }

ConfirmDialog::ConfirmDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ConfirmDialog");
    setWindowTitle("Confirm");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setGeometry(12, 12, 32, 32);

    messageLabel = new WrappingLabel(this);
    messageLabel->setObjectName("messageLabel");
    detailLabel = new WrappingLabel(this);
    detailLabel->setObjectName("detailLabel");
    // Gives the labels their standard width at once, so callers can measure against it before the
    // first question.
    placeLabelsAtTheirSmallest();

    yesButton = new QPushButton("&Yes", this);
    noButton = new QPushButton("&No", this);
    cancelButton = new QPushButton("&Cancel", this);
    noButton->setDefault(true);
    connect(yesButton, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(noButton, &QPushButton::clicked, this, [this] { done(No); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { done(Cancel); });
    setFixedHeight(ButtonTop + ButtonHeight + 14);
}

ConfirmDialog::Answerer& ConfirmDialog::answerer() {
    // Shared by all instances and created on first use; an empty function means the modal loop
    // runs.
    static Answerer instance;
    return instance;
}

void ConfirmDialog::setAnswerer(Answerer a) { answerer() = std::move(a); }

bool ConfirmDialog::screenHasLargeFonts() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->logicalDotsPerInch() > 96.0;
}

void ConfirmDialog::prepareForShow(bool largeFonts) {
    int width = this->width();
    yesButton->show();
    noButton->setText("&No");
    if (largeFonts) width = 498;
    int noX = largeFonts ? 207 : 168;
    // Comes before the offerCancel test because it clears that flag. OK is the No button
    // relabelled, so acknowledging a message returns No.
    if (informationMode) {
        offerCancel = false;
        noButton->setText("&OK");
        noX = largeFonts ? 146 : 132;
        yesButton->hide();
    }
    if (offerCancel) {
        width = largeFonts ? 498 : 406;
        cancelButton->show();
    } else {
        width = largeFonts ? 386 : 326;
        cancelButton->hide();
    }
    // A message hides Yes, so defaultAnswer is ignored there and OK takes Enter.
    const bool yesIsDefault = defaultAnswer == Yes && !informationMode;
    // Focus moves together with the default: a focused push button in a dialog takes Enter itself,
    // so focus left over from the last question would override the default.
    yesButton->setDefault(yesIsDefault);
    noButton->setDefault(!yesIsDefault);
    (yesIsDefault ? yesButton : noButton)->setFocus();
    const int grownWidth = widthForText(width);
    const int buttonTop = placeLabels(grownWidth, width);
    // Half of the growth goes to the left of the buttons, which keeps them in the middle: growing
    // from 326 to 526 moves noX from 168 to 268.
    noX += (grownWidth - width) / 2;
    noButton->setGeometry(noX, buttonTop, ButtonWidth, ButtonHeight);
    yesButton->setGeometry(noX - ButtonWidth - 8, buttonTop, ButtonWidth, ButtonHeight);
    cancelButton->setGeometry(noX + ButtonWidth + 8, buttonTop, ButtonWidth, ButtonHeight);
    // The height is fixed anew each time because wrapped text moves the buttons. With the usual
    // top of 80 it is 80 + 25 + 14 = 119.
    setFixedSize(grownWidth, buttonTop + ButtonHeight + 14);
}

void ConfirmDialog::placeLabelsAtTheirSmallest() {
    // Callers shorten paths to the detail line's width before asking, so it starts from the
    // same width for every question.
    messageLabel->setGeometry(LabelLeft, 12, LabelWidth, LineHeight);
    detailLabel->setGeometry(LabelLeft, 38, LabelWidth, LineHeight);
}

int ConfirmDialog::widthForText(int smallestWidth) const {
    const int needed =
        LabelLeft + std::max(singleLineWidth(*messageLabel), singleLineWidth(*detailLabel)) + Margin;
    if (needed <= smallestWidth) return smallestWidth;
    int widest = MaxGrownWidth;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        widest = std::min(widest, screen->availableGeometry().width() - 2 * Margin);
    // std::clamp requires its upper bound not to be below the lower one, hence the inner max for a
    // screen narrower than the base width. On a large screen a need of 968 is cut to 760, and
    // placeLabels() then wraps.
    return std::clamp(needed, smallestWidth, std::max(widest, smallestWidth));
}

int ConfirmDialog::placeLabels(int windowWidth, int smallestWidth) {
    // Removes any geometry left from an earlier layout before the new text is placed.
    placeLabelsAtTheirSmallest();
    const int textWidth = windowWidth - LabelLeft - Margin;
    const bool fits = singleLineWidth(*messageLabel) <= textWidth &&
                      singleLineWidth(*detailLabel) <= textWidth;
    if (fits) {
        // In a window that did not grow, the labels keep their standard width, even where that
        // reaches past the window's edge; the text itself fits.
        if (windowWidth > smallestWidth) {
            messageLabel->resize(textWidth, LineHeight);
            detailLabel->resize(textWidth, LineHeight);
        }
        return ButtonTop;
    }
    // Too long for one line even in the widest window: wrap, and grow downwards.
    const int messageHeight = std::max(LineHeight, wrappedHeight(messageLabel->text(), font(), textWidth));
    // Heights are measured with the dialog's font, which the labels inherit. A label given its own
    // font would be painted at a different height from the one reserved here.
    const int detailHeight = std::max(LineHeight, wrappedHeight(detailLabel->text(), font(), textWidth));
    messageLabel->setGeometry(LabelLeft, 12, textWidth, messageHeight);
    // With a one-line message this gives 12 + 22 + 4 = 38, the detail line's usual top.
    detailLabel->setGeometry(LabelLeft, 12 + messageHeight + 4, textWidth, detailHeight);
    // QRect::bottom() is the last row inside, so + 1 gives the edge, and 20 is the gap above the
    // buttons. A message 51 high over an empty detail line puts that label at 67 to 89 and the
    // buttons at 109.
    return std::max(ButtonTop, detailLabel->geometry().bottom() + 1 + 20);
}

int ConfirmDialog::ask() {
    prepareForShow(screenHasLargeFonts());
    // Reset only after the layout has used it, so a caller's choice lasts for one question. An
    // answerer already reads No here; the buttons' default state shows what was chosen.
    defaultAnswer = No;
    if (answerer()) {
        const int answer = answerer()(*this);
        // Done on both ways out, so the next caller shortens its paths to the standard width and
        // not to a grown one.
        placeLabelsAtTheirSmallest();
        return answer;
    }
    if (auto* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const int result = exec();
    placeLabelsAtTheirSmallest();
    // Rejected, as from Escape, is not one of the Result values and is reported as Cancel.
    return result == QDialog::Rejected ? Cancel : result;
}

void ConfirmDialog::showMessage(const QString& caption, const QString& text) {
    messageLabel->setText(text);
    detailLabel->clear();
    // Stays true after the message, and the layout clears offerCancel, so the next question must
    // set both flags.
    informationMode = true;
    setWindowTitle(caption);
    // Returns only when the message has been answered, so the caption is not put back while it is
    // still showing.
    ask();
    setWindowTitle("Confirm");
}

void ConfirmDialog::closeEvent(QCloseEvent* event) {
    // The title-bar button answers Cancel.
    event->accept();
    done(Cancel);
}

} // namespace slidora
