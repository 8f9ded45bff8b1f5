#pragma once
// Help pages shipped with the editor, opened by topic number in the desktop's browser or, when
// there is none, in a window of the editor's own.

#include <QString>

class QTextBrowser;
class QUrl;

namespace slidora {

constexpr int HelpTopicContents = 9;
constexpr int HelpTopicStandalone = 10;
constexpr int HelpTopicViewer = 15;
constexpr int HelpTopicPrint = 20;
constexpr int HelpTopicPreferences = 30;

/// The page file of a topic; unknown topics show the contents page.
QString helpPageForTopic(int topic);

/// The folder holding the help pages: beside the program, or in the installed data folder.
QString helpFolder();

/// Opens the page of `topic` in the desktop's browser, or in the editor's own help window
/// when no browser can be started; false when the page cannot be found.
bool openHelpTopic(int topic);

/// Hands `page` to the desktop launcher `opener` (xdg-open; empty: Qt's own desktop services)
/// and shows it in the editor's help window when the launcher cannot be started or finds no
/// browser. Returns at once; the window may appear later.
void openHelpPage(const QUrl& page, const QString& opener);

/// Shows `page` (a local HTML file) in the editor's help window, links and topics working;
/// returns the window's browser.
QTextBrowser* showHelpInWindow(const QUrl& page);

} // namespace slidora
