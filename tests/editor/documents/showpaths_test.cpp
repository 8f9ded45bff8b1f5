/*
 * Checks the text functions that split stored paths, add the show extension and shorten long
 * paths. A table covers the extension rules and direct cases cover the rest; no window or file is
 * needed.
 */
#include "editor/show/showpaths.h"

#include <gtest/gtest.h>

namespace slidora {
namespace {

struct ExtensionCase {
    const char* name;
    // The result includes the dot and is in lower case, so Trip.SDX gives ".sdx" while its saved
    // name keeps the capitals.
    const char* extension;
    // .sdx is added only where the extension is empty. A dot in a folder does not count, so
    // /my.shows/party becomes /my.shows/party.sdx.
    const char* saved;
};

void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ShowExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ShowExtension, TakesTheLastDotOfTheFileNamePart) {
    EXPECT_EQ(fileExtensionOf(GetParam().name), GetParam().extension);
    EXPECT_EQ(withShowExtension(GetParam().name), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowExtension,
    ::testing::Values(ExtensionCase{"/shows/party", "", "/shows/party.sdx"},
                      ExtensionCase{"/shows/party.old", ".old", "/shows/party.old"},
                      ExtensionCase{"/my.shows/party", "", "/my.shows/party.sdx"},
                      ExtensionCase{"c:\\my.shows\\party", "", "c:\\my.shows\\party.sdx"},
                      ExtensionCase{"/shows/Trip.SDX", ".sdx", "/shows/Trip.SDX"},
                      ExtensionCase{"/shows/a.b.jpg", ".jpg", "/shows/a.b.jpg"}));

TEST(ShowPaths, BothSeparatorsSplitStoredPaths) {
    EXPECT_EQ(fileNamePart("C:\\Photos\\Trip\\beach.jpg"), "beach.jpg");
    EXPECT_EQ(fileNamePart("/home/u/beach.jpg"), "beach.jpg");
    EXPECT_EQ(folderPart("/home/u/beach.jpg"), "/home/u/");
    EXPECT_EQ(folderPart("beach.jpg"), "");
}

TEST(ShowPaths, ShortensInTheMiddleToFit) {
    // Measures every character as one unit wide, so the limits below count characters and do not
    // depend on a font.
    const auto oneEach = [](const QString& t) { return int(t.size()); };
    EXPECT_EQ(shortenInMiddle("short", 10, oneEach), "short");
    // Characters go from the middle one by one until the text and "..." fit.
    EXPECT_EQ(shortenInMiddle("\"/home/user/shows/trip.sdx\"?", 16, oneEach),
              "\"/hom...ep.sdx\"?");
}

} // namespace
} // namespace slidora
