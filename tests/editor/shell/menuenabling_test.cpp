/*
 * Feeds a table of editor states to computeMenuEnabling and compares everything it enables with an
 * expected list. The returned flags are turned into one line of names, so a command enabled by
 * mistake fails a case just as a missing one does. Between them the cases show that saving,
 * printing and viewing the show depend on there being slides, while the editing commands follow
 * the focus.
 */
#include "editor/shell/menuenabling.h"

#include <gtest/gtest.h>

#include <string>

namespace slidora {
namespace {

/// The enabled commands, in menu order, so that a case states the whole menu.
std::string enabledCommands(const MenuEnabling& e) {
    // The order here is the order of the names in the expected strings, so moving or renaming an
    // entry means changing the cases too.
    const std::pair<bool, const char*> items[] = {
        {e.save, "save"},         {e.standalone, "standalone"}, {e.printImage, "printImage"},
        {e.printShow, "printShow"}, {e.cut, "cut"},             {e.copy, "copy"},
        {e.paste, "paste"},       {e.clear, "clear"},           {e.clearAll, "clearAll"},
        {e.selectAll, "selectAll"}, {e.properties, "properties"}, {e.preferences, "preferences"},
        {e.viewImage, "viewImage"}, {e.viewShow, "viewShow"}};
    std::string names;
    for (const auto& [enabled, name] : items)
        if (enabled) names += std::string(names.empty() ? "" : " ") + name;
    // Names are separated by single spaces with none at either end; no enabled command at all
    // would give an empty string.
    return names;
}

struct EnablingCase {
    const char* name;
    // The cases fill this by position, so the order of its fields matters. Positions count from 0:
    // with 3 slides, position 2 is the last slide and position 3 the empty cell after it, where
    // cut, copy and clear are off but paste is still possible.
    MenuState state;
    const char* enabled;
};

void PrintTo(const EnablingCase& c, std::ostream* os) { *os << c.name; }

class MenuEnablingRules : public ::testing::TestWithParam<EnablingCase> {};

TEST_P(MenuEnablingRules, EnableExactlyTheCommandsThatApply) {
    // The left side is a std::string, so the text is compared and not the pointers.
    EXPECT_EQ(enabledCommands(computeMenuEnabling(GetParam().state)), GetParam().enabled);
}

using F = FocusTarget;

// MenuState: focus, slides, current position, listed files, box text empty, clipboard has
// text, slide clipboard has an image.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuEnablingRules,
    ::testing::Values(
        EnablingCase{"emptyShowInTheGrid", {F::ShowGrid, 0, 0, 0, true, false, false},
                     "preferences"},
        EnablingCase{"onASlide", {F::ShowGrid, 3, 2, 0, true, false, false},
                     "save standalone printImage printShow cut copy clear clearAll properties "
                     "preferences viewImage viewShow"},
        EnablingCase{"onASlideWithACopiedSlide", {F::ShowGrid, 3, 2, 0, true, false, true},
                     "save standalone printImage printShow cut copy paste clear clearAll "
                     "properties preferences viewImage viewShow"},
        EnablingCase{"cellAfterTheLastSlide", {F::ShowGrid, 3, 3, 0, true, false, true},
                     "save standalone printShow paste clearAll preferences viewShow"},
        EnablingCase{"emptyShowPathBox", {F::ShowPathBox, 0, 0, 0, true, false, false},
                     "copy clear selectAll preferences"},
        EnablingCase{"folderBoxWithTextAndAClipboard",
                     {F::ImageFolderBox, 2, 0, 0, false, true, false},
                     "save standalone printShow cut copy paste clear selectAll preferences "
                     "viewShow"},
        EnablingCase{"emptyImageList", {F::ImageList, 0, 0, 0, true, false, false},
                     "preferences"},
        EnablingCase{"imageListWithFiles", {F::ImageList, 0, 0, 4, true, true, true},
                     "printImage selectAll preferences viewImage"},
        EnablingCase{"elsewhere", {F::Other, 2, 0, 4, false, true, true},
                     "save standalone printShow preferences viewShow"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace slidora
