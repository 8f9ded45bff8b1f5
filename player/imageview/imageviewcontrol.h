#pragma once
// The player's picture control: one view of the imaging library, bound to this widget, that
// shows one buffer at a time. The player changes the picture by handing the control another
// buffer (setViewBufferId) and frees the old one itself.
//
// Life cycle. The constructor starts the library and takes the control's view and its
// automatic buffer. A control set up like a designed form calls beginFormRead(), sets its
// properties (those that would load a file or switch buffers only store their values), and
// calls loaded(), which shows the automatic buffer (when useAutomaticBuffer()) with the stored
// file name loaded. A control made at run time calls neither: when its window is made (on
// first show, or createWindow()) it takes the automatic buffer and loads the stored name. The
// destructor withdraws the view's callbacks (null procedures), closes the current buffer (when
// closeBufferOnDestroy()) and shuts the library down once.
//
// The library has no window system: the control paints by asking it to draw the view into an
// image (paintEvent), and schedules a repaint after every call that changes what the view
// shows. The control checks no result of the library; a file that does not load leaves the
// buffer as the library leaves it (bufferStatus(), resultCode()).
//
// Threads and ownership: user-interface thread only. The ImagingLibraryImports must outlive the
// control. The library's status and paint callbacks raise viewStatusChanged and viewPainted
// directly on the thread that made the call raising them.

#include "player/imageview/imaginglibraryimports.h"

#include <QColor>
#include <QFlags>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

namespace slidora {

class ImageViewControl : public QWidget {
    Q_OBJECT
public:
    /// Rotation codes as the library takes them.
    enum class Rotation { Original = 0, Right = 1, Flip = 2, Left = 3 };
    enum class BufferState {
        Defined = 0x1,
        Opened = 0x2,
        Decoded = 0x4,
        Error = 0x8,
        NotDefined = 0x10,
        Decoding = 0x20, ///< never reported; kept for callers that test for it
    };
    Q_DECLARE_FLAGS(BufferStates, BufferState)
    enum class VerticalAlignment { Center, Top, Bottom };
    enum class HorizontalAlignment { Center, Left, Right };
    enum class Scaling { StretchToFit, ShrinkToFit, GrowToFit, GrowToWidth, GrowToHeight };
    /// The view flags that attributes() covers, by their bit in the library's view flags.
    enum class Attribute {
        Progressive = IM_VIEW_PROGRESSIVE,
        DitherEnable = IM_VIEW_DITHER_ENABLE,
        DitherFast = IM_VIEW_DITHER_FAST,
        AntiAlias = IM_VIEW_ANTI_ALIAS,
        ScrollBars = IM_VIEW_SCROLLBARS,
        ScaleMax = IM_VIEW_SCALE_MAX,
        ScaleMin = IM_VIEW_SCALE_MIN,
    };
    Q_DECLARE_FLAGS(Attributes, Attribute)
    /// Which modifier keys a mouse tool is for; the value is the library's tool slot.
    enum class ToolSlot { Plain = 0, Control = 1, Shift = 2, ControlShift = 3 };

    static constexpr std::int32_t NoBuffer = -1;
    static constexpr std::int32_t InitialViewFlags = 0x2f80;
    static constexpr std::uint32_t ViewStyle = 0x82400000u;
    static constexpr int MaxTool = 3;

    explicit ImageViewControl(const ImagingLibraryImports& library, QWidget* parent = nullptr);
    ~ImageViewControl() override;

    // Form life cycle.
    /// Until loaded(), writers that would load or switch buffers only store their values, and
    /// tool writes do not reach the library.
    void beginFormRead();
    /// Ends the form's reading: the current buffer (the automatic one when
    /// useAutomaticBuffer()) is loaded with the file name and shown with the view's flags and
    /// scale.
    void loaded();
    /// Binds the view to this control; showEvent() calls it, later calls do nothing.
    void createWindow();
    bool isWindowMade() const { return mWindowMade; }
    /// The handle the library knows this control's window by.
    ImWindow libraryWindow() const { return reinterpret_cast<ImWindow>(this); }
    /// The library's palette of the view in this control.
    std::int32_t libraryPalette() const;

    // Buffer and file.
    std::int32_t viewId() const { return mView; }
    std::int32_t automaticBuffer() const { return mAutomaticBuffer; }
    std::int32_t viewBufferId() const { return mCurrentBuffer; }
    void setViewBufferId(std::int32_t buffer);
    bool useAutomaticBuffer() const { return mUseAutomaticBuffer; }
    void setUseAutomaticBuffer(bool use) { mUseAutomaticBuffer = use; }
    bool closeBufferOnDestroy() const { return mCloseBufferOnDestroy; }
    void setCloseBufferOnDestroy(bool close) { mCloseBufferOnDestroy = close; }
    /// The name of the file the current buffer was loaded from, as the library tells it.
    ShortString fileName() const;
    /// Stores the name and, outside a form's reading, loads its page into the current buffer.
    virtual void setFileName(const ShortString& name);
    std::int32_t pageNumber() const { return mPageNumber; }
    /// Stores the page and, outside a form's reading, reloads the current file at that page.
    void setPageNumber(std::int32_t page);
    /// Opens the current file first when its buffer is neither opened nor failed.
    std::int32_t pageCount() const;
    BufferStates bufferStatus() const;
    std::int32_t resultCode() const;

    // What the library knows of the current buffer's image.
    std::int32_t imageWidth() const;
    std::int32_t imageHeight() const;
    std::int32_t colors() const;
    std::int32_t aspectX() const;
    std::int32_t aspectY() const;
    void setAspectX(std::int32_t x);
    void setAspectY(std::int32_t y);
    std::int32_t imageType() const;
    std::int32_t imageCompression() const;
    ShortString imageTypeText() const;
    ShortString imageCompressionText() const;

    // How the view shows it.
    Attributes attributes() const;
    void setAttributes(Attributes attributes);
    VerticalAlignment verticalAlignment() const;
    void setVerticalAlignment(VerticalAlignment alignment);
    HorizontalAlignment horizontalAlignment() const;
    void setHorizontalAlignment(HorizontalAlignment alignment);
    /// Whether the library offers its own context menu in the view.
    bool libraryPopupMenu() const;
    void setLibraryPopupMenu(bool on);
    /// The library's scale word: 0 or more is the shrink-to-fit percentage, the negative
    /// codes are the other fitting modes.
    std::int32_t scale() const;
    void setScale(std::int32_t scale);
    /// Reads the scale word back from the library and keeps it.
    Scaling scaling();
    void setScaling(Scaling scaling);
    Rotation rotation() const { return mRotation; }
    void setRotation(Rotation rotation);
    bool mirrorHorizontal() const { return mMirrorHorizontal; }
    void setMirrorHorizontal(bool on);
    bool mirrorVertical() const { return mMirrorVertical; }
    void setMirrorVertical(bool on);
    std::int32_t tool(ToolSlot slot) const { return mTools[static_cast<int>(slot)]; }
    /// Tools are 0 to 3; any other value is refused and the slot keeps its tool.
    void setTool(ToolSlot slot, std::int32_t tool);

    /// The view's background; the palette's window colour until set.
    QColor color() const;
    void setColor(const QColor& color);

signals:
    void viewStatusChanged(int view, int typeCode, int data);
    /// The pointers are the library's and valid only during the emission: connect directly.
    void viewPainted(ImDeviceContext* dc, const ImRect* view, const ImRect* update);
    void resized();
    void focusEntered();
    void focusLeft();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    static void statusCallback(void* user, std::int32_t view, std::int32_t typeCode,
                               std::int32_t data);
    static void paintCallback(void* user, ImDeviceContext* dc, const ImRect* view,
                              const ImRect* update);
    void updateViewFlags(std::int32_t keptMask, std::int32_t bits);

    const ImagingLibraryImports& mLibrary;
    std::int32_t mView = 0;
    std::int32_t mAutomaticBuffer = NoBuffer;
    std::int32_t mCurrentBuffer = NoBuffer;
    bool mLoading = true;      ///< until loaded(); a control made at run time stays loading
    bool mFormReading = false; ///< between beginFormRead() and loaded()
    bool mWindowMade = false;
    ShortString mFileName;
    std::int32_t mScaleWord = 0;
    Rotation mRotation = Rotation::Original;
    bool mMirrorHorizontal = false;
    bool mMirrorVertical = false;
    std::int32_t mPageNumber = 0;
    std::array<std::int32_t, 4> mTools{3, 1, 2, 0};
    std::int32_t mViewFlags = InitialViewFlags;
    bool mUseAutomaticBuffer = true;
    bool mCloseBufferOnDestroy = true;
    std::optional<QColor> mColor;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ImageViewControl::BufferStates)
Q_DECLARE_OPERATORS_FOR_FLAGS(ImageViewControl::Attributes)

} // namespace slidora
