// The arguments that show a stub's notice: the text reaches each program as one argument,
// with markup escaped (notify-send) or turned off (zenity), and broken into lines for xmessage,
// which shows long lines off the screen.

#include "platform/stub/desktopnotice.h"

#include <gtest/gtest.h>

namespace slidora::stub {
namespace {

TEST(DesktopNotice, EachProgramGetsTheTextAsOneSafeArgument) {
    const std::string text = "cannot start <b>show</b> & more";
    EXPECT_EQ(noticeArguments("notify-send", "show.exe", text).back(),
              "cannot start &lt;b&gt;show&lt;/b&gt; &amp; more");
    const std::vector<std::string> zenity = noticeArguments("zenity", "show.exe", text);
    EXPECT_NE(std::find(zenity.begin(), zenity.end(), "--no-markup"), zenity.end());
    EXPECT_EQ(zenity.back(), "--text=" + text);
    EXPECT_EQ(noticeArguments("kdialog", "show.exe", text).back(), text);
    // xmessage takes no "--": the text starts with a word even for a name starting with '-'.
    EXPECT_EQ(noticeArguments("xmessage", "-x.exe", "short").back(), "Show -x.exe:\n\nshort");
}

TEST(DesktopNotice, XmessageLinesAreBrokenBetweenWords) {
    const std::string word = "abcdefghi"; // ten columns with its blank
    std::string text;
    for (int i = 0; i < 20; ++i) text += (i ? " " : "") + word;
    text += "\nsecond paragraph";
    const std::string shown = noticeArguments("xmessage", "s.exe", text).back();
    std::size_t longest = 0, start = 0;
    for (std::size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1)
        longest = std::max(longest, end - start);
    EXPECT_LE(longest, 72u) << shown;
    EXPECT_NE(shown.find("\nsecond paragraph"), std::string::npos) << shown;
    std::string words = shown.substr(shown.find("\n\n") + 2);
    for (char& c : words) if (c == '\n') c = ' ';
    EXPECT_EQ(words, text.substr(0, text.find('\n')) + " second paragraph");
}

} // namespace
} // namespace slidora::stub
