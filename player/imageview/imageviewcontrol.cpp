/*
 * Wraps one view of the imaging library as a Qt widget: setters pass their values to the library
 * and schedule a repaint, and getters mostly ask the library again instead of trusting a copy.
 * View flags, scale word and tools are also kept in fields, because they are sent once more when
 * the window is made. The view and the automatic buffer exist from construction, but the view is
 * bound to the widget and its callbacks only in createWindow(). Painting lets the library draw
 * into a temporary image that is then copied to the widget.
 */
#include "player/imageview/imageviewcontrol.h"

#include <QImage>
#include <QPainter>

namespace slidora {
namespace {

// The parts of the view flags each writer owns; a writer keeps the bits of its mask.
constexpr std::int32_t KeptByAttributes = 0x307f;
// Clears bits 0 and 1, the pair rewritten for the vertical alignment; like the other 16-bit masks
// here it also drops everything above bit 15.
constexpr std::int32_t KeptByVerticalAlignment = 0xfffc;
constexpr std::int32_t KeptByHorizontalAlignment = 0xfff3;
// Clears bit 13 alone among the low sixteen: the initial flags 0x2f80 become 0x0f80.
constexpr std::int32_t KeptByPopupMenuOff = 0xdfff;
constexpr std::int32_t KeepAll = ~0;

// Limits both directions: attributes() reports no other view flag, and setAttributes() cannot
// switch one on through a stray bit.
constexpr std::int32_t AttributeBits = IM_VIEW_PROGRESSIVE | IM_VIEW_DITHER_ENABLE |
                                       IM_VIEW_DITHER_FAST | IM_VIEW_ANTI_ALIAS |
                                       IM_VIEW_SCROLLBARS | IM_VIEW_SCALE_MAX | IM_VIEW_SCALE_MIN;

// ImMirrorView modes.
constexpr std::int32_t MirrorHorizontalOn = 1;
constexpr std::int32_t MirrorHorizontalOff = 0;
// Bit 0 carries on or off and 0x40 selects the vertical axis, so the two mirrors are switched by
// separate calls.
constexpr std::int32_t MirrorVerticalOn = 0x41;
constexpr std::int32_t MirrorVerticalOff = 0x40;

} // namespace

ImageViewControl::ImageViewControl(const ImagingLibraryImports& library, QWidget* parent)
    : QWidget(parent), mLibrary(library) {
    // Start-up comes before any other library call and is paired with the shutdown in the
    // destructor. The view id is valid from here on, which lets the setters reach the library
    // before a window exists.
    mLibrary.startup();
    mAutomaticBuffer = mLibrary.newBuffer();
    mView = mLibrary.newView();
    resize(160, 120);
}

ImageViewControl::~ImageViewControl() {
    // The window goes first: the library must not call back into a control that is gone.
    if (mWindowMade) {
        mLibrary.setStatusCallback(mView, nullptr, nullptr);
        mLibrary.setPaintCallback(mView, nullptr, nullptr);
    }
    // Closes whichever buffer is current, including one handed over through setViewBufferId(); a
    // caller that frees that buffer itself has to clear the flag first.
    if (mCloseBufferOnDestroy)
        mLibrary.closeBuffer(mCurrentBuffer, {});
    mLibrary.shutdown();
}

void ImageViewControl::beginFormRead() {
    mFormReading = true;
}

// Both flags drop first, so later setters act at once and createWindow() neither switches buffers
// nor loads again. The tools are not sent here; createWindow() sends them.
void ImageViewControl::loaded() {
    mLoading = false;
    mFormReading = false;
    ShortString name;
    if (mUseAutomaticBuffer) {
        mCurrentBuffer = mAutomaticBuffer;
        name = mFileName;
    } else {
        // A buffer chosen by the caller keeps its own file: its name is read back from the library
        // and loaded again at the stored page, and mFileName is not used.
        name = mLibrary.fileName(mCurrentBuffer);
    }
    mLibrary.loadFile(mCurrentBuffer, name, mPageNumber);
    mLibrary.setViewBuffer(mView, mCurrentBuffer);
    mLibrary.setViewFlags(mView, mViewFlags);
    mLibrary.setViewScale(mView, mScaleWord);
    update();
}

void ImageViewControl::createWindow() {
    if (mWindowMade)
        return;
    mWindowMade = true;
    // A control without form set-up switches to the automatic buffer here, replacing one set
    // earlier by setViewBufferId(). To show another buffer from the start, turn useAutomaticBuffer
    // off, or set the buffer after the window is made.
    if (mLoading && mUseAutomaticBuffer)
        mCurrentBuffer = mAutomaticBuffer;
    mLibrary.createView(libraryWindow(), mView, mCurrentBuffer, ViewStyle);
    // Sends all four slots, since tools set during a form's reading, and the defaults, have not
    // reached the library yet.
    for (int slot = 0; slot < static_cast<int>(mTools.size()); ++slot)
        mLibrary.setViewTool(mView, slot, mTools[slot]);
    mLibrary.setViewFlags(mView, mViewFlags);
    mLibrary.setViewScale(mView, mScaleWord);
    mLibrary.setStatusCallback(mView, &ImageViewControl::statusCallback, this);
    mLibrary.setPaintCallback(mView, &ImageViewControl::paintCallback, this);
    // Still loading means no form set this control up: load what was named before the window.
    if (mLoading)
        mLibrary.loadFile(mCurrentBuffer, mFileName, mPageNumber);
    update();
}

std::int32_t ImageViewControl::libraryPalette() const {
    return mLibrary.palette(libraryWindow());
}

// The previous buffer is only let go of, not closed, so whoever swaps buffers must free the old
// one. During a form's reading just the id is stored, and loaded() replaces it if the automatic
// buffer is in use.
void ImageViewControl::setViewBufferId(std::int32_t buffer) {
    mCurrentBuffer = buffer;
    if (mFormReading)
        return;
    mLibrary.setViewBuffer(mView, buffer);
    update();
}

ShortString ImageViewControl::fileName() const {
    return mLibrary.fileName(mCurrentBuffer);
}

void ImageViewControl::setFileName(const ShortString& name) {
    mFileName = name;
    if (mFormReading)
        return;
    mLibrary.loadFile(mCurrentBuffer, name, mPageNumber);
    update();
}

void ImageViewControl::setPageNumber(std::int32_t page) {
    mPageNumber = page;
    if (mFormReading)
        return;
    // Takes the name from the library because the current buffer may hold another file than the
    // one last given to setFileName().
    mLibrary.loadFile(mCurrentBuffer, mLibrary.fileName(mCurrentBuffer), page);
    update();
}

std::int32_t ImageViewControl::pageCount() const {
    // A buffer already marked as failed is not opened again, so repeated calls do not retry a bad
    // file.
    if ((mLibrary.status(mCurrentBuffer) & (IM_STATUS_OPENED | IM_STATUS_ERROR)) == 0)
        mLibrary.openFile(mCurrentBuffer, mLibrary.fileName(mCurrentBuffer), mPageNumber);
    return mLibrary.pageCount(mCurrentBuffer);
}

// The states build on each other: a decoded buffer also reports Defined and Opened. Error is added
// on top of any of them, so an opened buffer that failed before decoding gives 0x1 | 0x2 | 0x8 =
// 0xb.
ImageViewControl::BufferStates ImageViewControl::bufferStatus() const {
    const std::int32_t bits = mLibrary.status(mCurrentBuffer);
    BufferStates states;
    if (!(bits & IM_STATUS_DEFINED))
        states = BufferState::NotDefined;
    else if (!(bits & IM_STATUS_OPENED))
        states = BufferState::Defined;
    else if (bits & IM_STATUS_DECODED)
        states = BufferState::Defined | BufferState::Opened | BufferState::Decoded;
    else
        states = BufferState::Defined | BufferState::Opened;
    if (bits & IM_STATUS_ERROR)
        states |= BufferState::Error;
    return states;
}

std::int32_t ImageViewControl::resultCode() const {
    return mLibrary.result(mCurrentBuffer);
}

std::int32_t ImageViewControl::imageWidth() const {
    return mLibrary.width(mCurrentBuffer);
}

std::int32_t ImageViewControl::imageHeight() const {
    return mLibrary.height(mCurrentBuffer);
}

std::int32_t ImageViewControl::colors() const {
    return mLibrary.colors(mCurrentBuffer);
}

std::int32_t ImageViewControl::aspectX() const {
    return mLibrary.aspectX(mCurrentBuffer);
}

std::int32_t ImageViewControl::aspectY() const {
    return mLibrary.aspectY(mCurrentBuffer);
}

void ImageViewControl::setAspectX(std::int32_t x) {
    // The library sets both aspect values in one call, so the other one is read back and passed
    // unchanged.
    mLibrary.setAspect(mCurrentBuffer, x, mLibrary.aspectY(mCurrentBuffer));
    update();
}

void ImageViewControl::setAspectY(std::int32_t y) {
    mLibrary.setAspect(mCurrentBuffer, mLibrary.aspectX(mCurrentBuffer), y);
    update();
}

std::int32_t ImageViewControl::imageType() const {
    return mLibrary.imageType(mCurrentBuffer);
}

std::int32_t ImageViewControl::imageCompression() const {
    return mLibrary.compression(mCurrentBuffer);
}

ShortString ImageViewControl::imageTypeText() const {
    return mLibrary.imageTypeText(mCurrentBuffer);
}

ShortString ImageViewControl::imageCompressionText() const {
    return mLibrary.compressionText(mCurrentBuffer);
}

// Replaces one group of view flags: the bits in keptMask survive and the new bits are added. With
// the initial flags 0x2f80, setAttributes() keeps 0x2f80 & 0x307f = 0x2000 and then adds the
// chosen attributes. Before the window is made, mViewFlags itself is the starting point.
void ImageViewControl::updateViewFlags(std::int32_t keptMask, std::int32_t bits) {
    // Once the view exists the library's flags are the truth (its pop-up menu may change them).
    if (mWindowMade)
        mViewFlags = mLibrary.viewFlags(mView);
    mViewFlags = (mViewFlags & keptMask) | bits;
    mLibrary.setViewFlags(mView, mViewFlags);
    update();
}

ImageViewControl::Attributes ImageViewControl::attributes() const {
    return Attributes::fromInt(mLibrary.viewFlags(mView) & AttributeBits);
}

void ImageViewControl::setAttributes(Attributes attributes) {
    updateViewFlags(KeptByAttributes,
                    static_cast<std::int32_t>(attributes.toInt()) & AttributeBits);
}

ImageViewControl::VerticalAlignment ImageViewControl::verticalAlignment() const {
    const std::int32_t flags = mLibrary.viewFlags(mView);
    // Top wins if both bits are set; neither bit means centred, which is why the setter passes 0
    // for Center.
    if (flags & IM_VIEW_ALIGN_TOP)
        return VerticalAlignment::Top;
    if (flags & IM_VIEW_ALIGN_BOTTOM)
        return VerticalAlignment::Bottom;
    return VerticalAlignment::Center;
}

void ImageViewControl::setVerticalAlignment(VerticalAlignment alignment) {
    const std::int32_t bits = alignment == VerticalAlignment::Top      ? IM_VIEW_ALIGN_TOP
                              : alignment == VerticalAlignment::Bottom ? IM_VIEW_ALIGN_BOTTOM
                                                                       : 0;
    updateViewFlags(KeptByVerticalAlignment, bits);
}

ImageViewControl::HorizontalAlignment ImageViewControl::horizontalAlignment() const {
    const std::int32_t flags = mLibrary.viewFlags(mView);
    // Left is tested first and so wins over Right; with neither bit set the view is centred.
    if (flags & IM_VIEW_ALIGN_LEFT)
        return HorizontalAlignment::Left;
    if (flags & IM_VIEW_ALIGN_RIGHT)
        return HorizontalAlignment::Right;
    return HorizontalAlignment::Center;
}

void ImageViewControl::setHorizontalAlignment(HorizontalAlignment alignment) {
    const std::int32_t bits = alignment == HorizontalAlignment::Left    ? IM_VIEW_ALIGN_LEFT
                              : alignment == HorizontalAlignment::Right ? IM_VIEW_ALIGN_RIGHT
                                                                        : 0;
    updateViewFlags(KeptByHorizontalAlignment, bits);
}

bool ImageViewControl::libraryPopupMenu() const {
    return (mLibrary.viewFlags(mView) & IM_VIEW_POPUP_MENU) != 0;
}

void ImageViewControl::setLibraryPopupMenu(bool on) {
    if (on)
        updateViewFlags(KeepAll, IM_VIEW_POPUP_MENU);
    else
        updateViewFlags(KeptByPopupMenuOff, 0);
}

std::int32_t ImageViewControl::scale() const {
    return mLibrary.viewScale(mView);
}

void ImageViewControl::setScale(std::int32_t scale) {
    mScaleWord = scale;
    mLibrary.setViewScale(mView, scale);
    update();
}

// Not const, because it refreshes mScaleWord on the way. Every word that is not one of the four
// fitting codes, percentages included, reads as ShrinkToFit.
ImageViewControl::Scaling ImageViewControl::scaling() {
    mScaleWord = mLibrary.viewScale(mView);
    switch (mScaleWord) {
    case IM_SCALE_GROW_TO_HEIGHT:
        return Scaling::GrowToHeight;
    case IM_SCALE_GROW_TO_WIDTH:
        return Scaling::GrowToWidth;
    case IM_SCALE_STRETCH_TO_FIT:
        return Scaling::StretchToFit;
    case IM_SCALE_GROW_TO_FIT:
        return Scaling::GrowToFit;
    default:
        return Scaling::ShrinkToFit;
    }
}

// Starts from the library's current word once the window exists, so a percentage changed there is
// not lost. A word of 50 stays 50 under ShrinkToFit, but going to GrowToFit and back gives 0, as
// the percentage is overwritten by the code.
void ImageViewControl::setScaling(Scaling scaling) {
    if (mWindowMade)
        mScaleWord = mLibrary.viewScale(mView);
    switch (scaling) {
    case Scaling::StretchToFit:
        mScaleWord = IM_SCALE_STRETCH_TO_FIT;
        break;
    case Scaling::ShrinkToFit:
        // Shrink-to-fit keeps a percentage already set; a fitting code becomes "no scale".
        if (mScaleWord < 0)
            mScaleWord = 0;
        break;
    case Scaling::GrowToFit:
        mScaleWord = IM_SCALE_GROW_TO_FIT;
        break;
    case Scaling::GrowToWidth:
        mScaleWord = IM_SCALE_GROW_TO_WIDTH;
        break;
    case Scaling::GrowToHeight:
        mScaleWord = IM_SCALE_GROW_TO_HEIGHT;
        break;
    }
    mLibrary.setViewScale(mView, mScaleWord);
    update();
}

void ImageViewControl::setRotation(Rotation rotation) {
    mRotation = rotation;
    mLibrary.rotateView(mView, static_cast<std::int32_t>(rotation));
    update();
}

void ImageViewControl::setMirrorHorizontal(bool on) {
    mMirrorHorizontal = on;
    mLibrary.mirrorView(mView, on ? MirrorHorizontalOn : MirrorHorizontalOff);
    update();
}

void ImageViewControl::setMirrorVertical(bool on) {
    mMirrorVertical = on;
    mLibrary.mirrorView(mView, on ? MirrorVerticalOn : MirrorVerticalOff);
    update();
}

void ImageViewControl::setTool(ToolSlot slot, std::int32_t tool) {
    // The range check protects the library and the stored slot alike: a refused value changes
    // neither.
    if (tool < 0 || tool > MaxTool)
        return;
    const int index = static_cast<int>(slot);
    mTools[index] = tool;
    // A form's tools reach the library when the window is made.
    if (!mFormReading)
        mLibrary.setViewTool(mView, index, tool);
}

// While no colour has been set the palette is asked on each call, so the background follows
// palette changes.
QColor ImageViewControl::color() const {
    return mColor.value_or(palette().color(QPalette::Window));
}

void ImageViewControl::setColor(const QColor& color) {
    mColor = color;
    update();
}

// A static function because the library takes a plain procedure; user is the control that
// createWindow() registered, so the cast holds until the destructor withdraws it.
void ImageViewControl::statusCallback(void* user, std::int32_t view, std::int32_t typeCode,
                                      std::int32_t data) {
    emit static_cast<ImageViewControl*>(user)->viewStatusChanged(view, typeCode, data);
}

void ImageViewControl::paintCallback(void* user, ImDeviceContext* dc, const ImRect* view,
                                     const ImRect* updateRect) {
    emit static_cast<ImageViewControl*>(user)->viewPainted(dc, view, updateRect);
}

void ImageViewControl::showEvent(QShowEvent* event) {
    // The base class handles the event first; createWindow() then acts on the first show only.
    QWidget::showEvent(event);
    createWindow();
}

void ImageViewControl::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels so the picture stays sharp on scaled screens: 160 by 120
    // at a ratio of 1.5 gives 240 by 180.
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32);
    if (image.isNull())
        return; // no area, or no memory for it: nothing to show
    const QColor background = color();
    // Filled first so that a library that leaves pixels alone shows the background there.
    image.fill(background);
    // The row length is passed in pixels, not bytes: 240 pixels of 4 bytes make 960 bytes per
    // line, and 960 / 4 = 240. The context points straight into the image's memory, so the image
    // must outlive the paintView() call.
    ImDeviceContext dc{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(),
                       image.height(), static_cast<std::int32_t>(image.bytesPerLine() / 4),
                       background.rgba()};
    mLibrary.paintView(libraryWindow(), &dc);
    // Set after the library has drawn and before the copy; without it the painter would draw the
    // 240 by 180 image at that logical size, overflowing a 160 by 120 widget.
    image.setDevicePixelRatio(ratio);
    QPainter(this).drawImage(0, 0, image);
}

// The library is not called here; the next paintEvent() hands it an image of the new size.
void ImageViewControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}

void ImageViewControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit focusEntered();
}

void ImageViewControl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    emit focusLeft();
}

} // namespace slidora
