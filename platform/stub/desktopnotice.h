#pragma once
// Telling the user why a show cannot play. A show is mostly started from a file manager, where
// nobody reads standard error, so the reason is also shown through what the desktop offers:
// the first of notify-send, zenity, kdialog and xmessage found on the PATH, and only when a
// display is there to show it on. The text reaches those programs as an argument, with markup
// escaped or turned off, never through a shell.

#include <string>
#include <vector>

namespace slidora::stub {

/// The programs tried, in order.
inline const std::vector<std::string>& noticePrograms() {
    static const std::vector<std::string> programs = {"notify-send", "zenity", "kdialog",
                                                      "xmessage"};
    return programs;
}

/// The arguments that show `title` and `text` with `program` (one of noticePrograms()).
std::vector<std::string> noticeArguments(const std::string& program, const std::string& title,
                                         const std::string& text);

/// Writes "who: text" to standard error and shows the text on the desktop when it can; waits
/// until the notice program has ended (a dialog: until the user closed it).
void tellUser(const std::string& who, const std::string& text);

} // namespace slidora::stub
