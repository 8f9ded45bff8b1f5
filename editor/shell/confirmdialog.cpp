#include "editor/shell/confirmdialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace slidora {

namespace {
ConfirmDialog* gConfirmBox = nullptr;
constexpr int ButtonTop = 80;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
} // namespace

ConfirmDialog* ConfirmBox() { return gConfirmBox; }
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

    messageLabel = new QLabel(this);
    messageLabel->setObjectName("messageLabel");
    messageLabel->setGeometry(56, 12, 393, 22);
    detailLabel = new QLabel(this);
    detailLabel->setObjectName("detailLabel");
    detailLabel->setGeometry(56, 38, 393, 22); // fixed width: callers measure against it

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
    if (InformationMode) {
        OfferCancel = false;
        noButton->setText("&OK");
        noX = largeFonts ? 146 : 132;
        yesButton->hide();
    }
    if (OfferCancel) {
        width = largeFonts ? 498 : 406;
        cancelButton->show();
    } else {
        width = largeFonts ? 386 : 326;
        cancelButton->hide();
    }
    const bool yesIsDefault = DefaultAnswer == Yes && !InformationMode;
    yesButton->setDefault(yesIsDefault);
    noButton->setDefault(!yesIsDefault);
    (yesIsDefault ? yesButton : noButton)->setFocus();
    noButton->setGeometry(noX, ButtonTop, ButtonWidth, ButtonHeight);
    yesButton->setGeometry(noX - ButtonWidth - 8, ButtonTop, ButtonWidth, ButtonHeight);
    cancelButton->setGeometry(noX + ButtonWidth + 8, ButtonTop, ButtonWidth, ButtonHeight);
    setFixedWidth(width);
}

int ConfirmDialog::ask() {
    prepareForShow(screenHasLargeFonts());
    DefaultAnswer = No;
    if (answerer()) return answerer()(*this);
    if (auto* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const int result = exec();
    return result == QDialog::Rejected ? Cancel : result;
}

void ConfirmDialog::showMessage(const QString& caption, const QString& text) {
    messageLabel->setText(text);
    detailLabel->clear();
    InformationMode = true;
    setWindowTitle(caption);
    ask();
    setWindowTitle("Confirm");
}

void ConfirmDialog::closeEvent(QCloseEvent* event) {
    // The title-bar button answers Cancel.
    event->accept();
    done(Cancel);
}

} // namespace slidora
