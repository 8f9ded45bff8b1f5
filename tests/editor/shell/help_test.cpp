#include "editor/shell/help.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

namespace slidora {
namespace {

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
    browser->setSource(browser->source().resolved(QUrl("viewer.html")));
    EXPECT_TRUE(browser->toPlainText().contains("Playing a show"));
    EXPECT_EQ(browser->window()->windowTitle(), "The viewer");
    // A second request reuses the window.
    EXPECT_EQ(showHelpInWindow(QUrl::fromLocalFile(dir.filePath("index.html"))), browser);
    browser->window()->close();
}

} // namespace
} // namespace slidora
