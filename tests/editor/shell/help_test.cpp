#include "editor/shell/help.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

namespace slidora {
namespace {

// Also writes the launcher scripts. The QFile destructor closes the file on return, so its whole
// content is on disk before a browser or shell reads it.
void writePage(const QString& path, const QByteArray& html) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(html);
}

// Without a desktop browser the pages show in the editor's own window, where the links
// between pages work.
TEST(HelpWindow, ShowsAPageAndFollowsItsLinks) {
    QTemporaryDir dir;
    writePage(dir.filePath("index.html"),
              "<html><head><title>Contents</title></head><body>"
              "<a href=\"viewer.html\">Viewer</a></body></html>");
    writePage(dir.filePath("viewer.html"),
              "<html><head><title>The viewer</title></head><body>Playing a show</body></html>");
    QTextBrowser* browser = showHelpInWindow(QUrl::fromLocalFile(dir.filePath("index.html")));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->window()->isVisible());
    EXPECT_EQ(browser->window()->windowTitle(), "Contents");
    // Stands in for a click on the link: the relative address is resolved against the page now
    // shown, so viewer.html is looked up beside index.html.
    browser->setSource(browser->source().resolved(QUrl("viewer.html")));
    EXPECT_TRUE(browser->toPlainText().contains("Playing a show"));
    EXPECT_EQ(browser->window()->windowTitle(), "The viewer");
    // A second request reuses the window.
    EXPECT_EQ(showHelpInWindow(QUrl::fromLocalFile(dir.filePath("index.html"))), browser);
    browser->window()->close();
}

// Finds the window by its object name, since openHelpPage hands back no pointer here. A closed
// window may still be listed among the top-level widgets, so visibility is checked too.
QWidget* visibleHelpWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "helpWindow" && w->isVisible()) return w;
    return nullptr;
}

// A launcher and whether the editor's own window must appear after it was tried.
struct OpenerCase {
    const char* name;
    const char* script; ///< the launcher's body; empty: no launcher at all
    bool windowShown;
};

class HelpOpener : public ::testing::TestWithParam<OpenerCase> {};

// xdg-open starts fine on a machine without a browser and only then fails.
TEST_P(HelpOpener, TheOwnWindowShowsWhenTheLauncherFindsNoBrowser) {
    QTemporaryDir dir;
    writePage(dir.filePath("index.html"), "<html><body>Contents</body></html>");
    const QString opener = dir.filePath("opener");
    // With an empty script no file is written, so the path names nothing and the launcher cannot
    // even start. That is a different failure from one that starts and then exits with an error.
    if (*GetParam().script) {
        writePage(opener, QByteArray("#!/bin/sh\n") + GetParam().script + "\n");
        // The script is run directly, so it needs the execute permission, and the shell must be
        // able to read it.
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner);
    }
    openHelpPage(QUrl::fromLocalFile(dir.filePath("index.html")), opener);
    QTest::qWait(0);
    // The launcher's exit is noticed only while events are processed, hence the wait. Where no
    // window is expected the full three seconds pass before the case succeeds.
    const bool shown = QTest::qWaitFor([] { return visibleHelpWindow() != nullptr; }, 3000);
    EXPECT_EQ(shown, GetParam().windowShown);
    // A window left open would be found by the next case and taken for its own.
    if (QWidget* window = visibleHelpWindow()) window->close();
}

// Exit code 3 means the launcher ran but failed, so the window must show; exit code 0 counts as a
// started browser and must leave it closed.
INSTANTIATE_TEST_SUITE_P(
    Launchers, HelpOpener,
    ::testing::Values(OpenerCase{"noBrowser", "exit 3", true},
                      OpenerCase{"missingLauncher", "", true},
                      OpenerCase{"browserStarted", "exit 0", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace slidora
