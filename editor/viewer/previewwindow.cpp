#include "editor/viewer/previewwindow.h"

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
    QSize client(w + (taller ? ScrollBarAllowance : 0), h + (wider ? ScrollBarAllowance : 0));
    QSize window = client + frame;
    if (window.width() > sw) window.setWidth(sw);
    if (window.height() > sh - TallWindowMargin) window.setHeight(sh);
    client = window - frame;
    if (w < MinClientWidth) client.setWidth(MinClientWidth);
    if (h < MinClientHeight) client.setHeight(MinClientHeight);
    window = client + frame;
    p.client = client;
    p.window = QRect(QPoint(sw / 2 - window.width() / 2, sh / 2 - window.height() / 2), window);
    return p;
}

PreviewWindow::PreviewWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("PreviewWindow");
    setWindowTitle("Preview Image");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    pictureView = new Photo(this);
    pictureView->setObjectName("pictureView");
    pictureView->setAutoSize(PhotoOwnSize);
    pictureView->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pictureView);
    resize(467, 371);
    connect(pictureView, &Photo::OnClick, this, &PreviewWindow::closeOnClick);
}

void PreviewWindow::placeForPicture() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Before the first showing the frame is not known yet; the client then takes it all.
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(0, 0);
    const PreviewPlacement p =
        previewPlacement({pictureView->IWidth(), pictureView->IHeight()}, area.size(), frame);
    pictureView->setScrollBars(p.scrollBars);
    setFixedSize(p.client);
    move(area.topLeft() + p.window.topLeft());
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    emit shown();
}

void PreviewWindow::done(int result) {
    QDialog::done(result);
    emit closed();
}

void PreviewWindow::keyPressEvent(QKeyEvent*) { closeOnKey(); }

void PreviewWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) closeOnClick();
}

void PreviewWindow::closeOnKey() { accept(); }

void PreviewWindow::closeOnClick() { accept(); }

} // namespace slidora
