// The desktop's list of recently used files: our entry added or refreshed, every other
// program's entries kept, a list that is not XBEL never overwritten, the file replaced whole.
#include "platform/recentlyused.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace slidora {
namespace {

// The 250 milliseconds and UTC make the written form exact: Monday reads
// 2026-03-02T09:30:00.250000Z, so a lost fraction or a local time would fail the comparisons.
const QDateTime Monday = QDateTime(QDate(2026, 3, 2), QTime(9, 30, 0, 250), Qt::UTC);
const QDateTime Tuesday = Monday.addDays(1);

RecentUse useOf(const QString& path, const QDateTime& when = Monday) {
    return {path, "application/x-slidora-show", "Slidora", "'slidora %u'", when};
}

/// A list another program wrote: one file of its own, and our show opened by it as well.
const QByteArray OthersList = R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///home/u/notes.txt" added="2025-01-01T10:00:00.000000Z" modified="2025-01-01T10:00:00.000000Z" visited="2025-01-01T10:00:00.000000Z">
    <info><metadata owner="http://freedesktop.org">
      <mime:mime-type type="text/plain"/>
      <bookmark:groups><bookmark:group>Editors</bookmark:group></bookmark:groups>
      <bookmark:applications><bookmark:application name="Text Editor" exec="&apos;gedit %u&apos;" modified="2025-01-01T10:00:00.000000Z" count="3"/></bookmark:applications>
    </metadata></info>
  </bookmark>
  <bookmark href="file:///home/u/My%20Show.sdx" added="2025-02-01T10:00:00.000000Z" modified="2025-02-01T10:00:00.000000Z" visited="2025-02-01T10:00:00.000000Z">
    <info><metadata owner="http://freedesktop.org">
      <mime:mime-type type="application/x-slidora-show"/>
      <bookmark:applications><bookmark:application name="Files" exec="&apos;nautilus %u&apos;" modified="2025-02-01T10:00:00.000000Z" count="1"/></bookmark:applications>
    </metadata></info>
  </bookmark>
</xbel>
)";

// Compares href exactly as it stands in the file, so callers pass the encoded form, with %20 for a
// space. Without a match the element is null, and its attributes read as empty strings.
QDomElement bookmark(const QDomDocument& list, const QString& href) {
    for (QDomElement b = list.documentElement().firstChildElement("bookmark"); !b.isNull();
         b = b.nextSiblingElement("bookmark"))
        if (b.attribute("href") == href) return b;
    return {};
}

// Searches at any depth below the bookmark, by the tag name with its prefix. That works because
// parsed() leaves namespaces unprocessed.
QDomElement application(const QDomElement& bookmark, const QString& name) {
    const QDomNodeList all = bookmark.elementsByTagName("bookmark:application");
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).toElement().attribute("name") == name) return all.at(i).toElement();
    return {};
}

// The false turns namespace processing off: tags keep names such as "bookmark:application", and
// xmlns:bookmark can be read as a plain attribute. A parse error is reported as a failure but does
// not stop the test.
QDomDocument parsed(const QByteArray& bytes) {
    QDomDocument document;
    EXPECT_TRUE(document.setContent(bytes, false)) << bytes.toStdString();
    return document;
}

TEST(RecentlyUsed, ANewListHoldsTheShowWithItsTypeAndProgram) {
    // Empty bytes count as a list still to be made, unlike the damaged ones tested further down,
    // which give no result.
    const std::optional<QByteArray> list = withRecentUse({}, useOf("/home/u/a b.sdx"));
    ASSERT_TRUE(list);
    const QDomDocument document = parsed(*list);
    EXPECT_EQ(document.documentElement().attribute("xmlns:bookmark"),
              "http://www.freedesktop.org/standards/desktop-bookmarks");
    const QDomElement b = bookmark(document, "file:///home/u/a%20b.sdx");
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.attribute("visited"), "2026-03-02T09:30:00.250000Z");
    EXPECT_EQ(b.elementsByTagName("mime:mime-type").at(0).toElement().attribute("type"),
              "application/x-slidora-show");
    const QDomElement app = application(b, "Slidora");
    EXPECT_EQ(app.attribute("exec"), "'slidora %u'");
    EXPECT_EQ(app.attribute("count"), "1");
}

TEST(RecentlyUsed, OtherProgramsEntriesStayAndOursIsAddedBesideThem) {
    // The show is already listed, but opened only by "Files". The first call adds Slidora to that
    // entry with count 1; the second works on the first one's output, a day later, and raises the
    // count to 2.
    const std::optional<QByteArray> once = withRecentUse(OthersList, useOf("/home/u/My Show.sdx"));
    ASSERT_TRUE(once);
    const std::optional<QByteArray> twice =
        withRecentUse(*once, useOf("/home/u/My Show.sdx", Tuesday));
    ASSERT_TRUE(twice);
    const QDomDocument document = parsed(*twice);
    // Two entries went in and two come out: the path "My Show.sdx" has to match the listed
    // "My%20Show.sdx" instead of adding a third. Only tags named exactly "bookmark" are counted,
    // not "bookmark:group".
    EXPECT_EQ(document.documentElement().elementsByTagName("bookmark").size(), 2);

    const QDomElement notes = bookmark(document, "file:///home/u/notes.txt");
    EXPECT_EQ(application(notes, "Text Editor").attribute("count"), "3");
    EXPECT_EQ(notes.elementsByTagName("bookmark:group").at(0).toElement().text(), "Editors");

    const QDomElement show = bookmark(document, "file:///home/u/My%20Show.sdx");
    EXPECT_EQ(show.attribute("added"), "2025-02-01T10:00:00.000000Z") << "first added stays";
    // The visit time moves on to Tuesday, while the counts of the other programs stay as they
    // were.
    EXPECT_EQ(show.attribute("visited"), "2026-03-03T09:30:00.250000Z");
    EXPECT_EQ(application(show, "Files").attribute("count"), "1");
    EXPECT_EQ(application(show, "Slidora").attribute("count"), "2");
}

TEST(RecentlyUsed, AListThatIsNotXbelIsNotOurs) {
    // Three ways to be wrong: no XML at all, well-formed XML with another root, and an xbel root
    // whose bookmark is never closed.
    for (const QByteArray& bytes : {QByteArray("not xml at all <"), QByteArray("<html></html>"),
                                    QByteArray("<xbel><bookmark></xbel>")})
        EXPECT_FALSE(withRecentUse(bytes, useOf("/a.sdx"))) << bytes.toStdString();
}

TEST(RecentlyUsed, TheFileIsWrittenWholeAndPrivateAndABadOneIsLeftAlone) {
    QTemporaryDir dir;
    // The "share" folder does not exist yet, so recording has to make it.
    const QString list = dir.filePath("share/recently-used.xbel");
    ASSERT_TRUE(recordRecentUse(list, useOf("/home/u/a.sdx")).ok);
    QFile written(list);
    EXPECT_EQ(written.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(bookmark(parsed(written.readAll()), "file:///home/u/a.sdx").isNull());
    written.close();

    // Puts a damaged list in place of the good one. The next record has to fail with a message and
    // leave these bytes as they are.
    ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
    written.write("<broken");
    written.close();
    const RecentlyUsedResult refused = recordRecentUse(list, useOf("/home/u/b.sdx"));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.message.isEmpty());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "<broken");
    // Hidden files are listed too, so a temporary file with a leading dot would show up. The check
    // covers both the successful write and the refused one.
    EXPECT_EQ(QDir(dir.filePath("share")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"recently-used.xbel"})
        << "no temporary file is left behind";
}

} // namespace
} // namespace slidora
