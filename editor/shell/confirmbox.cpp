/*
 * Implements a question and message window with two text lines and up to three buttons. A caller
 * fills the labels and option flags, then calls ask(), which lays the window out in
 * prepareForShow() and returns the button chosen. If an answerer is installed, it supplies the
 * result and no modal loop runs. showMessage() takes the same path with a single OK button.
 */
#include "editor/shell/confirmbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace slidora {

namespace {
// Null until setConfirmBox() is called; only the pointer is kept, and nothing here deletes the
// window.
Tconfirmfrm* gConfirmBox = nullptr;
constexpr int ButtonTop = 80;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
} // namespace

Tconfirmfrm* ConfirmBox() { return gConfirmBox; }
void setConfirmBox(Tconfirmfrm* box) { gConfirmBox = box; }

Tconfirmfrm::Tconfirmfrm(QWidget* parent) : QDialog(parent) {
    setObjectName("Tconfirmfrm");
    setWindowTitle("Confirm");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setGeometry(12, 12, 32, 32);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(56, 12, 393, 22);
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(56, 38, 393, 22); // fixed width: callers measure against it

    YesButton = new QPushButton("&Yes", this);
    NoButton = new QPushButton("&No", this);
    CancelButton = new QPushButton("&Cancel", this);
    // Enter answers No unless the user moves the focus to another button.
    NoButton->setDefault(true);
    connect(YesButton, &QPushButton::clicked, this, [this] { done(Yes); });
    connect(NoButton, &QPushButton::clicked, this, [this] { done(No); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(Cancel); });
    setFixedHeight(ButtonTop + ButtonHeight + 14);
}

Tconfirmfrm::Answerer& Tconfirmfrm::answerer() {
    // One answerer serves all instances. It is created on first use, and setting an empty function
    // brings the modal loop back.
    static Answerer instance;
    return instance;
}

void Tconfirmfrm::setAnswerer(Answerer a) { answerer() = std::move(a); }

bool Tconfirmfrm::screenHasLargeFonts() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 96 dots per inch is the normal scale; only a higher value counts as large fonts, and having
    // no screen counts as normal.
    return screen && screen->logicalDotsPerInch() > 96.0;
}

void Tconfirmfrm::prepareForShow(bool largeFonts) {
    int width = this->width();
    YesButton->show();
    NoButton->setText("&No");
    if (largeFonts) width = 498;
    int noX = largeFonts ? 207 : 168;
    // Has to come before the OfferCancel test, since it clears that flag. The OK button is the No
    // button relabelled, so pressing it returns No.
    if (InformationMode) {
        OfferCancel = false;
        NoButton->setText("&OK");
        noX = largeFonts ? 146 : 132;
        YesButton->hide();
    }
    if (OfferCancel) {
        width = largeFonts ? 498 : 406;
        CancelButton->show();
    } else {
        width = largeFonts ? 386 : 326;
        CancelButton->hide();
    }
    NoButton->setGeometry(noX, ButtonTop, ButtonWidth, ButtonHeight);
    // Yes and Cancel are placed from No, 8 pixels apart. With noX 168, Yes starts at 168 - 75 - 8
    // = 85 and Cancel at 168 + 75 + 8 = 251.
    YesButton->setGeometry(noX - ButtonWidth - 8, ButtonTop, ButtonWidth, ButtonHeight);
    CancelButton->setGeometry(noX + ButtonWidth + 8, ButtonTop, ButtonWidth, ButtonHeight);
    setFixedWidth(width);
}

int Tconfirmfrm::ask() {
    // Comes first so that an answerer sees the final buttons, and so that rect() below has the
    // final width for centring.
    prepareForShow(screenHasLargeFonts());
    if (answerer()) return answerer()(*this);
    if (auto* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const int result = exec();
    // Escape ends exec() with Rejected, which is reported as Cancel.
    return result == QDialog::Rejected ? Cancel : result;
}

void Tconfirmfrm::showMessage(const QString& caption, const QString& text) {
    Label1->setText(text);
    Label2->clear();
    // The flag stays set afterwards and OfferCancel ends up false, so the next question has to set
    // both for itself.
    InformationMode = true;
    setWindowTitle(caption);
    ask();
    setWindowTitle("Confirm");
}

void Tconfirmfrm::closeEvent(QCloseEvent* event) {
    // The title-bar button answers Cancel.
    event->accept();
    done(Cancel);
}

} // namespace slidora
