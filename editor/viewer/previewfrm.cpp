/*
 * Fits a fixed-size dialog round one picture and closes it at a key press or left click.
 * previewPlacement() does the arithmetic from sizes alone; placeForPicture() feeds it the picture,
 * screen and frame sizes and applies the answer, so Photo1 must have its picture before that call.
 * Both ways of closing go through accept(), which reaches done() and so emits closed().
 */
#include "editor/viewer/previewfrm.h"

#include "imaging/photo.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace slidora {

namespace {
constexpr int ScrollBarAllowance = 16;
constexpr int MinClientWidth = 100, MinClientHeight = 20;
constexpr int TallWindowMargin = 10;
} // namespace

PreviewPlacement previewPlacement(QSize picture, QSize screen, QSize frame) {
    const int w = picture.width(), h = picture.height();
    const int sw = screen.width(), sh = screen.height();
    const bool taller = h > sh, wider = w > sw;
    PreviewPlacement p;
    p.scrollBars = (taller ? 2 : 0) | (wider ? 1 : 0);
    // The bars take room crosswise: a picture too tall gets a vertical bar, which needs extra
    // width.
    QSize client(w + (taller ? ScrollBarAllowance : 0), h + (wider ? ScrollBarAllowance : 0));
    QSize window = client + frame;
    if (window.width() > sw) window.setWidth(sw);
    // A window that comes within 10 pixels of the screen's height is given all of it: on a
    // 768-pixel screen, 759 becomes 768.
    if (window.height() > sh - TallWindowMargin) window.setHeight(sh);
    client = window - frame;
    if (w < MinClientWidth) client.setWidth(MinClientWidth);
    if (h < MinClientHeight) client.setHeight(MinClientHeight);
    window = client + frame;
    p.client = client;
    // On a 1024 × 768 screen, a 400 × 300 picture with no frame lands at (312, 234).
    p.window = QRect(QPoint(sw / 2 - window.width() / 2, sh / 2 - window.height() / 2), window);
    return p;
}

Tpreviewfrm::Tpreviewfrm(QWidget* parent) : QDialog(parent) {
    setObjectName("Tpreviewfrm");
    setWindowTitle("Preview Image");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Photo1 = new Photo(this);
    Photo1->setObjectName("Photo1");
    Photo1->setAutoSize(PhotoOwnSize);
    Photo1->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Photo1);
    resize(467, 371);
    connect(Photo1, &Photo::OnClick, this, &Tpreviewfrm::FormClick);
}

void Tpreviewfrm::placeForPicture() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Before the first showing the frame is not known yet; the client then takes it all.
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
    const PreviewPlacement p =
        previewPlacement({Photo1->IWidth(), Photo1->IHeight()}, area.size(), frame);
    Photo1->setScrollBars(p.scrollBars);
    setFixedSize(p.client);
    // The placement counts from (0, 0), so the screen's own origin is added for a second monitor.
    move(area.topLeft() + p.window.topLeft());
}

void Tpreviewfrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    emit shown();
}

void Tpreviewfrm::done(int result) {
    QDialog::done(result);
    emit closed();
}

// Escape accepts as well, because QDialog's own key handling is not called.
void Tpreviewfrm::keyPressEvent(QKeyEvent*) { FormKeyDown(); }

void Tpreviewfrm::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) FormClick();
}

void Tpreviewfrm::FormKeyDown() { accept(); }

void Tpreviewfrm::FormClick() { accept(); }

} // namespace slidora
