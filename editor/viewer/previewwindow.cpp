/*
 * Works out where a preview window goes, applies that to a dialog holding one picture, and turns
 * keys and clicks into closing or refitting. Picture size, screen area and last known frame go
 * through previewPlacement, and placeForPicture applies the result. showEvent runs that step again
 * when the real frame differs from the one assumed. The scroll bar mask from the last placement
 * also decides whether input may switch the fit, so placement has to come before canFit means
 * anything.
 */
#include "editor/viewer/previewwindow.h"

#include "imaging/photo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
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
    // Each bar takes room from the other direction. A 2000 × 500 picture on a 1024 × 768 screen
    // without a frame is only wider, so the client becomes 2000 × 516, is cut to 1024 × 516 below,
    // and the window lands at (0, 126).
    QSize client(w + (taller ? ScrollBarAllowance : 0), h + (wider ? ScrollBarAllowance : 0));
    QSize window = client + frame;
    if (window.width() > sw) window.setWidth(sw);
    // The test uses the margin but the result is the full height: a 760 high picture on a 768
    // screen exceeds 758 and gets a 768 high window, still without scroll bars.
    if (window.height() > sh - TallWindowMargin) window.setHeight(sh);
    client = window - frame;
    // The minimums look at the picture and come after the screen limits, so the window is rebuilt
    // from the client before centring.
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
    pictureView->setAccessibleName("Preview");
    pictureView->setAutoSize(PhotoOwnSize);
    pictureView->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pictureView);
    resize(467, 371);
    // A click closes the window, but a picture that can be fitted waits for a possible
    // second click first: a double click switches the fit instead.
    mPendingClose = new QTimer(this);
    mPendingClose->setSingleShot(true);
    connect(mPendingClose, &QTimer::timeout, this, &PreviewWindow::accept);
    connect(pictureView, &Photo::OnClick, this, &PreviewWindow::closeOnClick);
    // Mouse events over the picture go to the viewport, so the filter has to sit there to see a
    // double click first.
    pictureView->viewport()->installEventFilter(this);
}

void PreviewWindow::placeForPicture() {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Before the first showing the frame is not known yet: the last one seen stands in, and
    // the window is placed again once it shows with its real frame.
    if (isVisible()) mFrameUsed = frameGeometry().size() - geometry().size();
    const PreviewPlacement p = previewPlacement({pictureView->IWidth(), pictureView->IHeight()},
                                                area.size(), mFrameUsed);
    mFitted = false;
    mScrollBars = p.scrollBars;
    pictureView->setAutoSize(PhotoOwnSize);
    pictureView->setScrollBars(p.scrollBars);
    setFixedSize(p.client);
    // The placement is relative to the screen's origin, hence the added corner. move() positions
    // the window with its frame, while setFixedSize() takes the client alone.
    move(area.topLeft() + p.window.topLeft());
}

void PreviewWindow::toggleFit() {
    if (!canFit()) return;
    mFitted = !mFitted;
    pictureView->setAutoSize(mFitted ? PhotoFitted : PhotoOwnSize);
    // mScrollBars keeps the placement's mask while fitted, so canFit() stays true and the bars can
    // be restored.
    pictureView->setScrollBars(mFitted ? 0 : mScrollBars);
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QSize frame = frameGeometry().size() - geometry().size();
    // Deferred to the event loop, then checked again because the window may have been hidden
    // meanwhile. placeForPicture records the real frame, which ends the repetition.
    if (frame != mFrameUsed) QTimer::singleShot(0, this, [this] {
        if (isVisible() && frameGeometry().size() - geometry().size() != mFrameUsed)
            placeForPicture();
    });
    emit shown();
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pictureView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The first click has already started the timer; left running, it would close the window
        // just after the switch.
        mPendingClose->stop();
        toggleFit();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// accept() and reject() both end here, so closed() is emitted whichever of them ends the dialog,
// after it is hidden.
void PreviewWindow::done(int result) {
    QDialog::done(result);
    emit closed();
}

// Keys are not passed on to QDialog, so Escape also ends in accept().
void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F && canFit()) toggleFit();
    else closeOnKey();
}

void PreviewWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) closeOnClick();
}

void PreviewWindow::closeOnKey() { accept(); }

void PreviewWindow::closeOnClick() {
    if (canFit()) mPendingClose->start(QApplication::doubleClickInterval());
    else accept();
}

} // namespace slidora
