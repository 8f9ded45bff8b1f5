#pragma once
// Help pages shipped with the editor, opened by topic number in the desktop's browser.

#include <QString>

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

/// Opens the page of `topic`; false when the page cannot be found or opened.
bool openHelpTopic(int topic);

} // namespace slidora
