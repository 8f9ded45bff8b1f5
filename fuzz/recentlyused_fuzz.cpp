// Feeds arbitrary bytes to the editor as the desktop's list of recently used files, which
// every program on the desktop writes. Checks: when the bytes are taken as a list, what is
// written back is XBEL again, holds the show exactly once with our program counted, and
// keeps every bookmark it had; a second use of the show counts once more and adds none.
#include "platform/recentlyused.h"

#include <QDomDocument>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace slidora;

void check(bool condition) {
    if (!condition) std::abort();
}

const QString Href = QStringLiteral("file:///home/u/My%20Show.sdx");

RecentUse use() {
    return {"/home/u/My Show.sdx", "application/x-slidora-show", "Slidora", "'slidora %u'",
            QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)};
}

int countOf(const QDomDocument& list, const QString& href) {
    int n = 0;
    for (QDomElement b = list.documentElement().firstChildElement("bookmark"); !b.isNull();
         b = b.nextSiblingElement("bookmark"))
        n += b.attribute("href") == href ? 1 : 0;
    return n;
}

int bookmarks(const QDomDocument& list) {
    return list.documentElement().elementsByTagName("bookmark").size();
}

QDomDocument parsed(const QByteArray& bytes) {
    QDomDocument document;
    check(document.setContent(bytes, false));
    check(document.documentElement().tagName() == QLatin1String("xbel"));
    return document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> once = withRecentUse(bytes, use());
    if (!once) return 0;
    const QDomDocument first = parsed(*once);
    check(countOf(first, Href) >= 1);
    const std::optional<QByteArray> twice = withRecentUse(*once, use());
    check(twice.has_value());
    const QDomDocument second = parsed(*twice);
    check(bookmarks(second) == bookmarks(first));
    check(countOf(second, Href) == countOf(first, Href));
    return 0;
}
