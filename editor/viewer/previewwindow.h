#pragma once
// The "Preview Image" window: one picture at its own size, in a modal window centred on the
// screen and sized to the picture, with scroll bars when the picture is larger than the
// screen. Any key or click closes it. previewPlacement holds the sizing rule without a
// window, so it is tested apart.

#include <QDialog>
#include <QRect>
#include <QSize>

class QTimer;

namespace slidora {

class Photo;

/// Where the preview goes for a picture of `picture` pixels on a screen of `screen` pixels,
/// with `frame` the window's size beyond its client area (title bar and borders).
struct PreviewPlacement {
    QSize client;       ///< client area
    QRect window;       ///< the whole window, in screen coordinates relative to its origin
    int scrollBars = 0; ///< 0 none, 1 horizontal, 2 vertical, 3 both
};

/// The sizing rule: the client is the picture, 16 pixels more across for a vertical scroll
/// bar when the picture is taller than the screen, 16 more down for a horizontal one when
/// it is wider; a window wider than the screen gets the screen's width, one taller than the
/// screen less 10 the screen's height; the client is at least 100 × 20; the window is
/// centred (halves truncated toward zero).
PreviewPlacement previewPlacement(QSize picture, QSize screen, QSize frame = QSize(0, 0));

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* parent = nullptr);

    /// Fills the whole client area; draws the picture from its top-left corner at its own
    /// size and scrolls with its scroll bars.
    Photo* pictureView;

    /// Sizes and places the window by previewPlacement for pictureView's picture inside the
    /// available area (panels excluded) of the screen the window will show on, and sets
    /// pictureView's scroll bars. The picture starts at its own size.
    void placeForPicture();

    /// Whether the picture is larger than the window can show (then F and a double click
    /// switch between its own size and fitted to the window).
    bool canFit() const { return mScrollBars != 0; }
    bool isFitted() const { return mFitted; }
    void toggleFit();

signals:
    /// The window was shown; the main window repaints its grids.
    void shown();
    /// The window closed; the main window repaints its grids.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void closeOnKey();
    void closeOnClick();

    QTimer* mPendingClose;
    QSize mFrameUsed;
    int mScrollBars = 0;
    bool mFitted = false;
};

} // namespace slidora
