/*
 * Builds a fixed-size dialog with a white panel of labels above an OK button, and supplies the
 * texts it shows. Plain labels have no click signal, so the dialog installs itself as event filter
 * on two of them and handles their mouse events in eventFilter(). Releasing the mouse on the link
 * opens its address; pressing the rights line with Alt held shows the credit until the button is
 * released.
 */
#include "editor/shell/aboutdialog.h"

#include "desktop/applicationicon.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace slidora {

namespace {

QLabel* greyLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("color: grey;");
    return label;
}

} // namespace

QIcon programIcon() {
    return applicationIcon();
}

QString AboutDialog::rightsNotice() {
    return QStringLiteral("Copyright \u00A9 Tolvane Imaging. All rights reserved.");
}
QString AboutDialog::authorCredit() {
    return QStringLiteral("Written by the Slidora team at Tolvane Imaging.");
}
QString AboutDialog::webAddress() { return QStringLiteral("https://www.tolvane-imaging.example/"); }

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutDialog");
    setWindowTitle("About");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* panel = new QWidget(this);
    // A child widget does not paint its own background by default; without this the white palette
    // colour would not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);

    auto* icon = new QLabel(panel);
    icon->setPixmap(programIcon().pixmap(48, 48));
    auto* product = new QLabel("Slidora", panel);
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);

    linkLabel = new QLabel(webAddress(), panel);
    linkLabel->setStyleSheet("color: blue; text-decoration: underline;");
    linkLabel->setCursor(Qt::PointingHandCursor);
    linkLabel->installEventFilter(this);
    rightsLabel = new QLabel(rightsNotice(), panel);
    rightsLabel->installEventFilter(this);

    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(icon);
    inner->addWidget(product);
    // The compiler joins adjacent literals, so SLIDORA_VERSION has to be a macro that expands to a
    // string literal.
    inner->addWidget(greyLabel(QStringLiteral("Version " SLIDORA_VERSION), panel));
    inner->addWidget(new QLabel("Tolvane Imaging", panel));
    inner->addWidget(new QLabel("4 Harbour Lane", panel));
    inner->addWidget(new QLabel("Lakeside 40210", panel));
    inner->addWidget(linkLabel);
    inner->addWidget(rightsLabel);

    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(panel);
    outer->addWidget(ok, 0, Qt::AlignHCenter);
    // Ties the dialog to its size hint, so the user cannot resize it and it follows its contents.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == linkLabel && event->type() == QEvent::MouseButtonRelease) {
        // The address is read back from the label, so the label's text has to stay a complete URL.
        QDesktopServices::openUrl(QUrl(linkLabel->text()));
        return true;
    }
    if (watched == rightsLabel) {
        // The type is tested before the cast, because only mouse events may be read as
        // QMouseEvent.
        if (event->type() == QEvent::MouseButtonPress &&
            (static_cast<QMouseEvent*>(event)->modifiers() & Qt::AltModifier)) {
            rightsLabel->setText(authorCredit());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // Alt is not checked here: the notice comes back even if the key was let go before the
            // mouse button.
            rightsLabel->setText(rightsNotice());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace slidora
