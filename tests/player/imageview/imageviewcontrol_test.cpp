// The player's picture control against a recording fake of the imaging library: what it asks
// of the library when made, read from a form, shown, changed and destroyed, how it reads the
// library's answers back, and how it paints through the library.
#include "fakeimaginglib.h"
#include "player/imageview/imageviewcontrol.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace slidora {
namespace {

using test::call;
using test::callsTo;
using test::fakeLibrary;
using test::Text;
using Calls = std::vector<std::string>;
using Attribute = ImageViewControl::Attribute;
using BufferState = ImageViewControl::BufferState;
using Scaling = ImageViewControl::Scaling;
using ToolSlot = ImageViewControl::ToolSlot;

// These repeat the fake's default answers to ImNewView and ImNewBuffer, so a default changed there
// has to be changed here too.
constexpr int View = 7;
constexpr int AutomaticBuffer = 500;

// Gives each test a control of its own, bound to a freshly reset fake. When the test body starts,
// the log already holds the three start-up calls, so a test that compares the whole log of a later
// step clears it first.
class ImageViewControlTest : public testing::Test {
protected:
    void SetUp() override {
        // The fake's state is global, so the reset has to come before the control's constructor,
        // which already logs calls. The binding must be made in between, as the control works
        // through its library.
        test::resetFakeLibrary();
        binding = ImagingLibraryImports::bindTable(test::fakeLibraryTable());
        // A fatal failure here keeps the next line from dereferencing a null library; GoogleTest
        // then skips the test body.
        ASSERT_NE(binding.library, nullptr) << binding.error;
        control = std::make_unique<ImageViewControl>(*binding.library);
    }
    // Destroys the control while the binding still exists. In the destruction tests the pointer is
    // already empty, and this does nothing.
    void TearDown() override { control.reset(); }

    Calls& calls() { return fakeLibrary().calls; }
    void showControl() {
        control->show();
        // The assertion leaves only this helper when it fails; the calling test is marked as
        // failed but goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
    }
    std::int64_t window() const { return control->libraryWindow(); }

    ImagingLibraryBinding binding;
    std::unique_ptr<ImageViewControl> control;
};

TEST_F(ImageViewControlTest, StartsTheLibraryAndTakesItsViewAndAutomaticBuffer) {
    EXPECT_EQ(calls(), (Calls{call("ImStartup", 0), call("ImNewBuffer"), call("ImNewView")}));
    EXPECT_EQ(control->viewId(), View);
    EXPECT_EQ(control->automaticBuffer(), AutomaticBuffer);
    // The automatic buffer exists from the start but is not shown yet; the tests below see it
    // taken up by loaded() or with the window.
    EXPECT_EQ(control->viewBufferId(), ImageViewControl::NoBuffer);
    EXPECT_EQ(control->size(), QSize(160, 120));
    EXPECT_EQ(control->tool(ToolSlot::Plain), 3);
    EXPECT_EQ(control->tool(ToolSlot::Control), 1);
    EXPECT_EQ(control->tool(ToolSlot::Shift), 2);
    EXPECT_EQ(control->tool(ToolSlot::ControlShift), 0);
    EXPECT_TRUE(control->useAutomaticBuffer());
    EXPECT_TRUE(control->closeBufferOnDestroy());
    EXPECT_EQ(control->color(), control->palette().color(QPalette::Window));
}

// --- Tools -----------------------------------------------------------------------------------

struct ToolCase {
    const char* name;
    bool formRead;
    ToolSlot slot;
    int tool;
    // What tool() must answer afterwards: for a refused tool, the slot's initial value.
    int stored;
    Calls expected;
};

// GoogleTest finds this by its name and prints the result when a case fails; without it a struct
// would be shown as raw bytes.
void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}

class ToolUpdate : public ImageViewControlTest, public testing::WithParamInterface<ToolCase> {};

TEST_P(ToolUpdate, StoresValidToolsAndTellsTheLibraryOnlyAtRunTime) {
    const ToolCase& c = GetParam();
    if (c.formRead)
        control->beginFormRead();
    calls().clear();
    control->setTool(c.slot, c.tool);
    EXPECT_EQ(control->tool(c.slot), c.stored);
    EXPECT_EQ(calls(), c.expected);
}

// The slots reach the library as numbers, Shift as 2 and ControlShift as 3. Tools 4 and -1 lie
// outside the accepted range and leave the initial 3 and 1 in place. The lambda's names become
// part of the test names, where letters and digits are allowed but spaces are not.
INSTANTIATE_TEST_SUITE_P(
    ImageViewControl, ToolUpdate,
    testing::Values(ToolCase{"FourIsIgnored", false, ToolSlot::Plain, 4, 3, {}},
                    ToolCase{"NegativeIsIgnored", false, ToolSlot::Control, -1, 1, {}},
                    ToolCase{"ShiftZeroAtRunTime",
                             false,
                             ToolSlot::Shift,
                             0,
                             0,
                             {call("ImSetViewTool", View, 2, 0)}},
                    ToolCase{"ControlShiftThreeAtRunTime",
                             false,
                             ToolSlot::ControlShift,
                             3,
                             3,
                             {call("ImSetViewTool", View, 3, 3)}},
                    ToolCase{"WhileAFormIsReadOnlyStored", true, ToolSlot::Control, 2, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Buffer status ---------------------------------------------------------------------------

struct StatusCase {
    // In the cases below bit 1 stands for defined, 2 for opened, 4 for decoded and 8 for an error.
    int bits;
    ImageViewControl::BufferStates expected;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << "status " << c.bits;
}

class BufferStatus : public ImageViewControlTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(BufferStatus, FollowsTheStatusBits) {
    fakeLibrary().status = GetParam().bits;
    EXPECT_EQ(control->bufferStatus(), GetParam().expected);
}

// Decoded counts only together with opened: 7 reports it, 5 does not. The error bit is independent
// of the others, so 8 gives NotDefined and Error together.
INSTANTIATE_TEST_SUITE_P(
    ImageViewControl, BufferStatus,
    testing::Values(
        StatusCase{0, BufferState::NotDefined}, StatusCase{1, BufferState::Defined},
        StatusCase{9, BufferState::Defined | BufferState::Error},
        StatusCase{7, BufferState::Defined | BufferState::Opened | BufferState::Decoded},
        StatusCase{3, BufferState::Defined | BufferState::Opened},
        StatusCase{5, BufferState::Defined}, // decoded without opened counts as defined only
        StatusCase{8, BufferState::NotDefined | BufferState::Error},
        StatusCase{15, BufferState::Defined | BufferState::Opened | BufferState::Decoded |
                           BufferState::Error}));

// --- Scaling ---------------------------------------------------------------------------------

struct ScalingWriteCase {
    const char* name;
    bool windowMade;
    int scaleBefore; ///< set through setScale() before the window, or the library's answer after
    Scaling scaling;
    // The word does two jobs: from 0 up it is a scale, and from -1 to -4 it names a fitting mode.
    int expectedWord;
};

void PrintTo(const ScalingWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class ScalingWrite : public ImageViewControlTest,
                     public testing::WithParamInterface<ScalingWriteCase> {};

TEST_P(ScalingWrite, GivesTheLibraryTheModesScaleWord) {
    const ScalingWriteCase& c = GetParam();
    // The old scale is planted where the control is expected to look for it: in its own stored
    // value before the window exists, in the library's answer afterwards.
    if (c.windowMade) {
        showControl();
        // Set after the window is made, so that the value is new to the control and a stale stored
        // scale would show up as a wrong word.
        fakeLibrary().viewScale = c.scaleBefore;
    } else {
        control->setScale(c.scaleBefore);
    }
    calls().clear();
    control->setScaling(c.scaling);
    EXPECT_EQ(callsTo("ImSetViewScale"), Calls{call("ImSetViewScale", View, c.expectedWord)});
}

// Shrinking has no word of its own: it keeps a scale of 0 or more, as with 100, and turns a
// negative word into 0, as with -2. The other modes write their fixed word whatever was there
// before.
INSTANTIATE_TEST_SUITE_P(
    ImageViewControl, ScalingWrite,
    testing::Values(
        ScalingWriteCase{"ShrinkKeeps100", false, 100, Scaling::ShrinkToFit, 100},
        ScalingWriteCase{"ShrinkTurnsStretchInto0", false, -2, Scaling::ShrinkToFit, 0},
        ScalingWriteCase{"Stretch", false, 100, Scaling::StretchToFit, -2},
        ScalingWriteCase{"GrowToFit", false, 0, Scaling::GrowToFit, -1},
        ScalingWriteCase{"GrowToWidth", false, 0, Scaling::GrowToWidth, -3},
        ScalingWriteCase{"GrowToHeight", false, 0, Scaling::GrowToHeight, -4},
        // Once the window exists the library's scale word counts, not the stored one.
        ScalingWriteCase{"ShrinkReloadsMinus2FromTheView", true, -2, Scaling::ShrinkToFit, 0},
        ScalingWriteCase{"ShrinkReloads250FromTheView", true, 250, Scaling::ShrinkToFit, 250}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScalingReadCase {
    int word;
    Scaling expected;
};

void PrintTo(const ScalingReadCase& c, std::ostream* os) {
    *os << "scale word " << c.word;
}

class ScalingRead : public ImageViewControlTest,
                    public testing::WithParamInterface<ScalingReadCase> {};

// Reading the mode has a lasting effect that the second half checks. With the library at 100,
// scaling() answers ShrinkToFit and stores 100, so the following write is 100 and not the initial
// 0. With -5, which matches no mode, it also answers ShrinkToFit, and the write is 0.
TEST_P(ScalingRead, MapsTheLibrarysScaleWord) {
    fakeLibrary().viewScale = GetParam().word;
    EXPECT_EQ(control->scaling(), GetParam().expected);
    // The word read back becomes the control's own: a later shrink keeps a percentage.
    calls().clear();
    control->setScaling(Scaling::ShrinkToFit);
    EXPECT_EQ(callsTo("ImSetViewScale"),
              Calls{call("ImSetViewScale", View, GetParam().word < 0 ? 0 : GetParam().word)});
}

INSTANTIATE_TEST_SUITE_P(ImageViewControl, ScalingRead,
                         testing::Values(ScalingReadCase{100, Scaling::ShrinkToFit},
                                         ScalingReadCase{0, Scaling::ShrinkToFit},
                                         ScalingReadCase{-1, Scaling::GrowToFit},
                                         ScalingReadCase{-2, Scaling::StretchToFit},
                                         ScalingReadCase{-3, Scaling::GrowToWidth},
                                         ScalingReadCase{-4, Scaling::GrowToHeight},
                                         ScalingReadCase{-5, Scaling::ShrinkToFit}));

// --- View flags ------------------------------------------------------------------------------

struct FlagsCase {
    const char* name;
    bool windowMade;
    int libraryFlags; ///< what ImGetViewFlags answers once the window exists
    std::function<void(ImageViewControl&)> change;
    int expectedFlags;
};

void PrintTo(const FlagsCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewFlagsUpdate : public ImageViewControlTest,
                        public testing::WithParamInterface<FlagsCase> {};

TEST_P(ViewFlagsUpdate, ReplacesOnlyTheBitsThePropertyOwns) {
    const FlagsCase& c = GetParam();
    if (c.windowMade)
        showControl();
    // Programmed after the window is made, so the flags must be read again for the change itself.
    // Without a window the answer is not asked for.
    fakeLibrary().viewFlags = c.libraryFlags;
    calls().clear();
    c.change(*control);
    EXPECT_EQ(callsTo("ImSetViewFlags"), Calls{call("ImSetViewFlags", View, c.expectedFlags)});
    // With a window the library's word is the starting point and is read once; before that it is
    // the control's stored word, without a call.
    EXPECT_EQ(callsTo("ImGetViewFlags").size(), c.windowMade ? 1u : 0u);
}

// Before the window the changes start from 0x2f80. Clearing the attributes leaves 0x2000, the
// popup menu's bit, and the player's five attributes add 0x4f00 to that. In the case
// AttributesKeepLibrarysOtherBits, 0x3ff5 loses the attribute bits 0x0f80 and gains 0x8000 for
// ScaleMin, which gives 0xb075: the alignment bits and 0x2000 survive.
INSTANTIATE_TEST_SUITE_P(
    ImageViewControl, ViewFlagsUpdate,
    testing::Values(
        FlagsCase{"NoAttributesLeavesThePopupMenu", false, 0,
                  [](ImageViewControl& v) { v.setAttributes({}); }, 0x2000},
        FlagsCase{"PlayerAttributes", false, 0,
                  [](ImageViewControl& v) {
                      v.setAttributes(Attribute::ScrollBars | Attribute::AntiAlias |
                                      Attribute::DitherFast | Attribute::DitherEnable |
                                      Attribute::ScaleMax);
                  },
                  0x6f00},
        FlagsCase{"AlignTop", false, 0,
                  [](ImageViewControl& v) {
                      v.setVerticalAlignment(ImageViewControl::VerticalAlignment::Top);
                  },
                  0x2f81},
        FlagsCase{"AlignRight", false, 0,
                  [](ImageViewControl& v) {
                      v.setHorizontalAlignment(ImageViewControl::HorizontalAlignment::Right);
                  },
                  0x2f88},
        FlagsCase{"PopupMenuOff", false, 0,
                  [](ImageViewControl& v) { v.setLibraryPopupMenu(false); }, 0x0f80},
        FlagsCase{"BottomOverLibrarysTopLeft", true, 0x2f85,
                  [](ImageViewControl& v) {
                      // The library's 0x2f85 holds top as 0x1 and left as 0x4. Bottom, 0x2, has to
                      // replace top and not join it, while left stays: 0x2f86.
                      v.setVerticalAlignment(ImageViewControl::VerticalAlignment::Bottom);
                  },
                  0x2f86},
        FlagsCase{"CentredOverLibrarysRight", true, 0x0088,
                  [](ImageViewControl& v) {
                      // Centring sets no bit; here it clears 0x8, which leaves 0x0080.
                      v.setHorizontalAlignment(ImageViewControl::HorizontalAlignment::Center);
                  },
                  0x0080},
        FlagsCase{"AttributesKeepLibrarysOtherBits", true, 0x3ff5,
                  [](ImageViewControl& v) { v.setAttributes(Attribute::ScaleMin); }, 0xb075},
        FlagsCase{"PopupMenuOnOverLibrarysFlags", true, 0x0003,
                  [](ImageViewControl& v) { v.setLibraryPopupMenu(true); }, 0x2003}),
    [](const auto& info) { return std::string(info.param.name); });

// No window is made here, yet the getters take the library's word, unlike the setters, which start
// from the stored word until the window exists.
TEST_F(ImageViewControlTest, PropertiesReadTheViewFlagsBack) {
    // The bits are those of ScaleMax and AntiAlias, then bottom as 0x2 and left as 0x4. The popup
    // menu's 0x2000 is absent.
    fakeLibrary().viewFlags = 0x4000 | 0x400 | 0x2 | 0x4;
    EXPECT_EQ(control->verticalAlignment(), ImageViewControl::VerticalAlignment::Bottom);
    EXPECT_EQ(control->horizontalAlignment(), ImageViewControl::HorizontalAlignment::Left);
    EXPECT_EQ(control->attributes(), Attribute::ScaleMax | Attribute::AntiAlias);
    EXPECT_FALSE(control->libraryPopupMenu());
    fakeLibrary().viewFlags = 0x2000 | 0x1 | 0x8;
    EXPECT_EQ(control->verticalAlignment(), ImageViewControl::VerticalAlignment::Top);
    EXPECT_EQ(control->horizontalAlignment(), ImageViewControl::HorizontalAlignment::Right);
    EXPECT_EQ(control->attributes(), ImageViewControl::Attributes{});
    EXPECT_TRUE(control->libraryPopupMenu());
}

// --- Mirror, rotation, aspect ----------------------------------------------------------------

struct ViewChangeCase {
    const char* name;
    std::function<void(ImageViewControl&)> change;
    Calls expected;
};

void PrintTo(const ViewChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewChange : public ImageViewControlTest,
                   public testing::WithParamInterface<ViewChangeCase> {};

TEST_P(ViewChange, CallsTheLibraryWithItsCode) {
    calls().clear();
    GetParam().change(*control);
    EXPECT_EQ(calls(), GetParam().expected);
}

// The mirror code joins an axis bit, 0x40 for vertical, with an on bit, 0x1: vertical on is 0x41,
// horizontal off is 0. The aspect is set as a pair, so changing one side first asks for the other,
// which the fake answers with 1. The aspect calls go to buffer -1 because no buffer is shown yet.
INSTANTIATE_TEST_SUITE_P(
    ImageViewControl, ViewChange,
    testing::Values(ViewChangeCase{"MirrorVerticalOn",
                                   [](ImageViewControl& v) { v.setMirrorVertical(true); },
                                   {call("ImMirrorView", View, 0x41)}},
                    ViewChangeCase{"MirrorVerticalOff",
                                   [](ImageViewControl& v) { v.setMirrorVertical(false); },
                                   {call("ImMirrorView", View, 0x40)}},
                    ViewChangeCase{"MirrorHorizontalOn",
                                   [](ImageViewControl& v) { v.setMirrorHorizontal(true); },
                                   {call("ImMirrorView", View, 1)}},
                    ViewChangeCase{"MirrorHorizontalOff",
                                   [](ImageViewControl& v) { v.setMirrorHorizontal(false); },
                                   {call("ImMirrorView", View, 0)}},
                    ViewChangeCase{"RotateLeft",
                                   [](ImageViewControl& v) {
                                       v.setRotation(ImageViewControl::Rotation::Left);
                                   },
                                   {call("ImRotateView", View, 3, 0)}},
                    ViewChangeCase{"AspectXKeepsY",
                                   [](ImageViewControl& v) { v.setAspectX(4); },
                                   {call("ImGetAspectY", -1), call("ImSetAspect", -1, 4, 1)}},
                    ViewChangeCase{"AspectYKeepsX",
                                   [](ImageViewControl& v) { v.setAspectY(3); },
                                   {call("ImGetAspectX", -1), call("ImSetAspect", -1, 1, 3)}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Form life cycle -------------------------------------------------------------------------

TEST_F(ImageViewControlTest, WhileAFormIsReadBufferNameAndPageOnlyStore) {
    control->beginFormRead();
    calls().clear();
    control->setViewBufferId(1000);
    control->setFileName("slide.jpg");
    control->setPageNumber(2);
    EXPECT_EQ(calls(), Calls{});
    EXPECT_EQ(control->viewBufferId(), 1000);

    // Ends the reading and sends the stored state in one go: the file with page 2 is loaded before
    // the buffer is put into the view, then the initial flags 0x2f80 and scale 0 follow.
    control->loaded();
    // The automatic buffer replaces the form's buffer, loaded with the stored name.
    EXPECT_EQ(calls(),
              (Calls{call("ImLoadFile", AutomaticBuffer, Text{"slide.jpg"}, 0, 0, 2),
                     call("ImSetViewBuffer", View, AutomaticBuffer),
                     call("ImSetViewFlags", View, 0x2f80), call("ImSetViewScale", View, 0)}));
    EXPECT_EQ(control->viewBufferId(), AutomaticBuffer);
}

// With the automatic buffer turned off the form's buffer 1000 stays, and the name to load comes
// from the library's answer and not from setFileName(). The two names differ so that the load
// shows which was taken.
TEST_F(ImageViewControlTest, FormWithoutAutomaticBufferReloadsItsBuffersOwnFile) {
    control->beginFormRead();
    control->setUseAutomaticBuffer(false);
    control->setViewBufferId(1000);
    control->setFileName("ignored.jpg");
    fakeLibrary().text = "buffer.jpg";
    calls().clear();
    control->loaded();
    EXPECT_EQ(calls(),
              (Calls{call("ImGetFileName", 1000, 256),
                     call("ImLoadFile", 1000, Text{"buffer.jpg"}, 0, 0, 0),
                     call("ImSetViewBuffer", View, 1000), call("ImSetViewFlags", View, 0x2f80),
                     call("ImSetViewScale", View, 0)}));
}

TEST_F(ImageViewControlTest, PlayerFormShowsTheAutomaticBufferWithItsSettings) {
    // The player's form: attributes, scale 100 shrink-to-fit, Ctrl and Shift tools, buffer 1000.
    control->beginFormRead();
    control->setAttributes(Attribute::ScrollBars | Attribute::AntiAlias | Attribute::DitherFast |
                           Attribute::DitherEnable | Attribute::ScaleMax);
    control->setScale(100);
    control->setScaling(Scaling::ShrinkToFit);
    control->setTool(ToolSlot::Control, 1);
    control->setTool(ToolSlot::Shift, 2);
    control->setViewBufferId(1000);
    control->loaded();
    calls().clear();
    showControl();
    // Guards the copy below, which would run past the end of a shorter log. More calls may follow
    // the nine, such as a paint, and are not compared.
    ASSERT_GE(calls().size(), 9u);
    const Calls made(calls().begin(), calls().begin() + 9);
    // The view is created before it is given tools, flags and scale, and the callbacks are
    // registered last. The form's buffer 1000 has already given way to the automatic one, and the
    // attributes arrive as 0x6f00 with the scale at 100.
    EXPECT_EQ(made,
              (Calls{call("ImCreateView", window(), View, AutomaticBuffer, 0, 0, 0, 0,
                          std::string("0x82400000")),
                     call("ImSetViewTool", View, 0, 3), call("ImSetViewTool", View, 1, 1),
                     call("ImSetViewTool", View, 2, 2), call("ImSetViewTool", View, 3, 0),
                     call("ImSetViewFlags", View, 0x6f00), call("ImSetViewScale", View, 100),
                     call("ImSetStatusCallback", View, std::string("set"), std::string("set")),
                     call("ImSetPaintCallback", View, std::string("set"), std::string("set"))}));
    EXPECT_TRUE(callsTo("ImLoadFile").empty()); // a form's control loaded at loaded()
    // The control hands itself over as the user pointer, which is how a plain callback function
    // can find its way back to it.
    EXPECT_EQ(fakeLibrary().statusUser, control.get());
    EXPECT_EQ(fakeLibrary().paintUser, control.get());
}

TEST_F(ImageViewControlTest, RunTimeControlShowsItsAutomaticBufferOnceItsWindowExists) {
    control->setFileName("later.jpg"); // before the window: loads into "no buffer"
    EXPECT_EQ(calls().back(), call("ImLoadFile", -1, Text{"later.jpg"}, 0, 0, 0));
    calls().clear();
    // Makes the view without show(); the load is expected as the last call in the log, after the
    // view has been set up.
    control->createWindow();
    EXPECT_EQ(control->viewBufferId(), AutomaticBuffer);
    EXPECT_EQ(calls().front(), call("ImCreateView", window(), View, AutomaticBuffer, 0, 0, 0, 0,
                                    std::string("0x82400000")));
    // The first load went to buffer -1, so the stored name has to be loaded again, now into the
    // automatic buffer.
    EXPECT_EQ(calls().back(), call("ImLoadFile", AutomaticBuffer, Text{"later.jpg"}, 0, 0, 0));
    calls().clear();
    showControl(); // the window is made once
    EXPECT_TRUE(callsTo("ImCreateView").empty());
}

TEST_F(ImageViewControlTest, RunTimeBufferSwitchAndPageReload) {
    showControl();
    calls().clear();
    control->setViewBufferId(600);
    // Programmed after the switch, so the name in the expected load can come only from asking
    // about buffer 600.
    fakeLibrary().text = "album.tif";
    control->setPageNumber(3);
    EXPECT_EQ(calls(), (Calls{call("ImSetViewBuffer", View, 600), call("ImGetFileName", 600, 256),
                              call("ImLoadFile", 600, Text{"album.tif"}, 0, 0, 3)}));
}

// --- Pages -----------------------------------------------------------------------------------

struct PagesCase {
    int status;
    bool opensFirst;
};

void PrintTo(const PagesCase& c, std::ostream* os) {
    *os << "status " << c.status;
}

class PageCount : public ImageViewControlTest, public testing::WithParamInterface<PagesCase> {};

TEST_P(PageCount, OpensTheFileFirstOnlyWhenNeitherOpenedNorFailed) {
    // Gives ImOpenFile a page to show in its last argument; calls that this setter itself causes
    // are cleared below.
    control->setPageNumber(1);
    fakeLibrary().status = GetParam().status;
    fakeLibrary().pageCount = 4;
    fakeLibrary().text = "multi.tif";
    calls().clear();
    EXPECT_EQ(control->pageCount(), 4);
    Calls expected{call("ImGetStatus", -1)};
    if (GetParam().opensFirst) {
        expected.push_back(call("ImGetFileName", -1, 256));
        expected.push_back(call("ImOpenFile", -1, Text{"multi.tif"}, 0, 0, 1));
    }
    expected.push_back(call("ImGetPageCount", -1));
    EXPECT_EQ(calls(), expected);
}

// Statuses 0, 1 and 5 have neither the opened bit 2 nor the error bit 8, so the file is opened. 3
// is already open, and 8 and 9 have failed, so a second try is not made.
INSTANTIATE_TEST_SUITE_P(ImageViewControl, PageCount,
                         testing::Values(PagesCase{0, true}, PagesCase{1, true}, PagesCase{5, true},
                                         PagesCase{3, false}, PagesCase{8, false},
                                         PagesCase{9, false}));

// --- Callbacks, painting, notifications ------------------------------------------------------

TEST_F(ImageViewControlTest, LibraryCallbacksRaiseTheSignals) {
    showControl();
    QSignalSpy status(control.get(), &ImageViewControl::viewStatusChanged);
    std::vector<std::tuple<ImDeviceContext*, const ImRect*, const ImRect*>> painted;
    QObject::connect(control.get(), &ImageViewControl::viewPainted,
                     [&](ImDeviceContext* dc, const ImRect* view, const ImRect* update) {
                         painted.emplace_back(dc, view, update);
                     });
    fakeLibrary().statusProc(fakeLibrary().statusUser, View, IM_STATUS_LOADED, 600);
    ImDeviceContext dc{};
    const ImRect viewRect{0, 0, 160, 120};
    const ImRect updateRect{1, 2, 3, 4};
    fakeLibrary().paintProc(fakeLibrary().paintUser, &dc, &viewRect, &updateRect);
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status[0], (QList<QVariant>{View, IM_STATUS_LOADED, 600}));
    // The fake's ImPaintView does not call the paint callback, so the one entry comes from the
    // direct call above.
    ASSERT_EQ(painted.size(), 1u);
    // Compares addresses, not contents: the signal has to pass on the library's own context and
    // rectangles.
    EXPECT_EQ(painted[0], std::make_tuple(&dc, &viewRect, &updateRect));
}

TEST_F(ImageViewControlTest, PaintsWhatTheLibraryDrawsOverTheControlsColour) {
    control->setColor(QColor(0x12, 0x34, 0x56));
    fakeLibrary().paintPixel = 0xff00ff00;
    control->resize(33, 17); // the whole area, corner to corner, is the library's
    QImage shown(control->size(), QImage::Format_ARGB32);
    control->render(&shown);
    // The context has a stride of 33, equal to the width, and the background carries the control's
    // colour with an opaque alpha of ff.
    EXPECT_EQ(callsTo("ImPaintView"), Calls{call("ImPaintView", window(), std::string("33x17/33"),
                                                 std::string("#ff123456"), 0)});
    EXPECT_EQ(shown.pixel(0, 0), 0xff00ff00u);
    EXPECT_EQ(shown.pixel(32, 16), 0xff00ff00u);

    fakeLibrary().paintPixel = 0; // a library that leaves the pixels alone shows the colour
    control->render(&shown);
    EXPECT_EQ(shown.pixel(32, 16), 0xff123456u);
}

TEST_F(ImageViewControlTest, EmptyControlAsksTheLibraryForNothing) {
    control->resize(0, 0);
    calls().clear();
    // The control is not shown, so the event is sent by hand. Its rectangle of one pixel is not
    // empty; it is the control's own size of 0 by 0 that must stop the paint.
    QPaintEvent event(QRect(0, 0, 1, 1));
    QApplication::sendEvent(control.get(), &event);
    EXPECT_TRUE(callsTo("ImPaintView").empty());
}

struct RepaintCase {
    const char* name;
    std::function<void(ImageViewControl&)> change;
};

void PrintTo(const RepaintCase& c, std::ostream* os) {
    *os << c.name;
}

class Repaint : public ImageViewControlTest, public testing::WithParamInterface<RepaintCase> {};

TEST_P(Repaint, FollowsEveryChangeOfWhatTheViewShows) {
    showControl();
    // Showing the control causes a paint of its own. The pending events are handled before the log
    // is cleared, so that the paint awaited below comes from the change.
    QCoreApplication::processEvents();
    calls().clear();
    GetParam().change(*control);
    // A repaint is queued and not immediate, so the event loop runs until the call shows up, for
    // at most five seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return !callsTo("ImPaintView").empty(); }, 5000));
}

// The values differ from what the control starts with, such as page 1 against 0 or the popup menu
// off against on, so a setter that skips unchanged values would still repaint.
INSTANTIATE_TEST_SUITE_P(
    ImageViewControl, Repaint,
    testing::Values(
        RepaintCase{"Buffer", [](ImageViewControl& v) { v.setViewBufferId(600); }},
        RepaintCase{"FileName", [](ImageViewControl& v) { v.setFileName("b.jpg"); }},
        RepaintCase{"Page", [](ImageViewControl& v) { v.setPageNumber(1); }},
        RepaintCase{"Flags", [](ImageViewControl& v) { v.setLibraryPopupMenu(false); }},
        RepaintCase{"Scale", [](ImageViewControl& v) { v.setScale(50); }},
        RepaintCase{"Scaling", [](ImageViewControl& v) { v.setScaling(Scaling::GrowToFit); }},
        RepaintCase{"Rotation",
                    [](ImageViewControl& v) { v.setRotation(ImageViewControl::Rotation::Flip); }},
        RepaintCase{"Mirror", [](ImageViewControl& v) { v.setMirrorHorizontal(true); }},
        RepaintCase{"Colour", [](ImageViewControl& v) { v.setColor(Qt::black); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageViewControlTest, ResizeAndFocusAreAnnounced) {
    QSignalSpy resized(control.get(), &ImageViewControl::resized);
    QSignalSpy entered(control.get(), &ImageViewControl::focusEntered);
    QSignalSpy left(control.get(), &ImageViewControl::focusLeft);
    showControl();
    control->resize(200, 100);
    // Tested for being raised at all and not for a count, since showing the control may raise the
    // signal too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !resized.isEmpty(); }, 5000));
    // Sent by hand, so that the counts below do not depend on the window system giving the control
    // the focus.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(control.get(), &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(control.get(), &out);
    EXPECT_EQ(entered.size(), 1);
    EXPECT_EQ(left.size(), 1);
}

TEST_F(ImageViewControlTest, PaletteQueryAsksTheLibrary) {
    fakeLibrary().palette = 77;
    EXPECT_EQ(control->libraryPalette(), 77);
    EXPECT_EQ(calls().back(), call("ImGetPalette", window()));
}

// --- Destruction -----------------------------------------------------------------------------

struct DestructionCase {
    const char* name;
    bool windowMade;
    bool closeBuffer;
    Calls expected;
};

void PrintTo(const DestructionCase& c, std::ostream* os) {
    *os << c.name;
}

class Destruction : public ImageViewControlTest,
                    public testing::WithParamInterface<DestructionCase> {};

TEST_P(Destruction, ClosesTheCurrentBufferWhenAskedAndShutsTheLibraryDown) {
    const DestructionCase& c = GetParam();
    if (c.windowMade)
        showControl();
    control->setCloseBufferOnDestroy(c.closeBuffer);
    // Cleared last, so that the log holds the destructor's calls alone. It can still be read
    // afterwards because it belongs to the fake.
    calls().clear();
    control.reset();
    EXPECT_EQ(calls(), c.expected);
}

// The callbacks are replaced by null first, before the library could call into a control that is
// going away, and ImShutdown comes last because the other calls need a running library. A control
// that was never shown has registered no callbacks and closes buffer -1, its current one; a shown
// one closes the automatic buffer.
INSTANTIATE_TEST_SUITE_P(
    ImageViewControl, Destruction,
    testing::Values(
        DestructionCase{
            "NeverShown", false, true, {call("ImCloseBuffer", -1, Text{""}), call("ImShutdown")}},
        DestructionCase{
            "ShownDropsItsCallbacksFirst",
            true,
            true,
            {call("ImSetStatusCallback", View, std::string("null"), std::string("null")),
             call("ImSetPaintCallback", View, std::string("null"), std::string("null")),
             call("ImCloseBuffer", AutomaticBuffer, Text{""}), call("ImShutdown")}},
        DestructionCase{
            "KeepsTheBuffer",
            true,
            false,
            {call("ImSetStatusCallback", View, std::string("null"), std::string("null")),
             call("ImSetPaintCallback", View, std::string("null"), std::string("null")),
             call("ImShutdown")}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace slidora
