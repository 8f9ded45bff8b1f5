/*
 * Adds one file use to the desktop's shared list of recent files. recordRecentUse does the disk
 * work: it loads the old list, passes the bytes to withRecentUse and writes back what that
 * returns. withRecentUse touches no files; it walks from bookmark to info, metadata and
 * application, finding each element or adding it, so entries of other programs stay in the tree. A
 * list that cannot be parsed ends the work before anything is written.
 */
#include "platform/recentlyused.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace slidora {

namespace {

const QString BookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString MimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
/// Lists beyond this are not read: no desktop keeps one so long, and it would be held whole.
constexpr qint64 MaxListBytes = 64 << 20;

// Six decimals are written by putting three literal zeros after the milliseconds: 12:30:05.042 UTC
// ends as T12:30:05.042000Z.
QString stamp(const QDateTime& when) {
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'"));
}

/// The first child element named `name` of `parent`, made when there is none.
QDomElement child(QDomDocument& document, QDomElement parent, const QString& name) {
    QDomElement found = parent.firstChildElement(name);
    if (found.isNull()) found = parent.appendChild(document.createElement(name)).toElement();
    return found;
}

QDomDocument emptyList() {
    QDomDocument document;
    document.appendChild(
        document.createProcessingInstruction("xml", R"(version="1.0" encoding="UTF-8")"));
    QDomElement root = document.createElement("xbel");
    root.setAttribute("version", "1.0");
    // The prefixes are declared as ordinary attributes, because the elements below are created and
    // looked up by their literal prefixed names.
    root.setAttribute("xmlns:bookmark", BookmarkNamespace);
    root.setAttribute("xmlns:mime", MimeNamespace);
    document.appendChild(root);
    return document;
}

// Bookmarks are matched by the exact href text, so the caller must encode the path the same way
// each time or the file gets a second entry.
QDomElement bookmarkFor(QDomDocument& document, const QString& href, const QString& now) {
    QDomElement root = document.documentElement();
    for (QDomElement b = root.firstChildElement("bookmark"); !b.isNull();
         b = b.nextSiblingElement("bookmark"))
        if (b.attribute("href") == href) return b;
    QDomElement bookmark = root.appendChild(document.createElement("bookmark")).toElement();
    bookmark.setAttribute("href", href);
    bookmark.setAttribute("added", now);
    return bookmark;
}

// QDomElement is a handle to a shared node, so changes made through the by-value metadata land in
// the document.
void recordApplication(QDomDocument& document, QDomElement metadata, const RecentUse& use,
                       const QString& now) {
    QDomElement applications = child(document, metadata, "bookmark:applications");
    QDomElement application;
    for (QDomElement a = applications.firstChildElement("bookmark:application"); !a.isNull();
         a = a.nextSiblingElement("bookmark:application"))
        if (a.attribute("name") == use.application) application = a;
    if (application.isNull()) {
        application = applications.appendChild(document.createElement("bookmark:application"))
                          .toElement();
        application.setAttribute("name", use.application);
    }
    application.setAttribute("exec", use.exec);
    application.setAttribute("modified", now);
    // A missing or non-numeric count reads as 0, so a first use gives 1 and a stored 4 becomes 5.
    application.setAttribute("count", application.attribute("count").toInt() + 1);
}

} // namespace

// Parsed with namespace processing off, so that names such as bookmark:applications keep their
// prefix and the literal lookups find them. Blank input starts a new list, while any other root
// than xbel is refused.
std::optional<QByteArray> withRecentUse(const QByteArray& existing, const RecentUse& use) {
    QDomDocument document;
    if (existing.trimmed().isEmpty()) {
        document = emptyList();
    } else if (!document.setContent(existing, false) ||
               document.documentElement().tagName() != QLatin1String("xbel")) {
        return std::nullopt;
    }
    const QString now = stamp(use.when);
    QDomElement bookmark =
        bookmarkFor(document, QUrl::fromLocalFile(use.filePath).toString(QUrl::FullyEncoded), now);
    // An existing date is kept, since it tells when the file first entered the list.
    if (!bookmark.hasAttribute("added")) bookmark.setAttribute("added", now);
    bookmark.setAttribute("modified", now);
    bookmark.setAttribute("visited", now);
    QDomElement info = child(document, bookmark, "info");
    QDomElement metadata;
    // An info element may hold metadata of several owners; only the freedesktop.org block is
    // changed.
    for (QDomElement m = info.firstChildElement("metadata"); !m.isNull();
         m = m.nextSiblingElement("metadata"))
        if (m.attribute("owner") == QLatin1String("http://freedesktop.org")) metadata = m;
    if (metadata.isNull()) {
        metadata = info.appendChild(document.createElement("metadata")).toElement();
        metadata.setAttribute("owner", "http://freedesktop.org");
    }
    child(document, metadata, "mime:mime-type").setAttribute("type", use.mimeType);
    recordApplication(document, metadata, use, now);
    return document.toByteArray(2);
}

QString recentlyUsedFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath("recently-used.xbel");
}

RecentlyUsedResult recordRecentUse(const QString& listPath, const RecentUse& use) {
    QByteArray existing;
    QFile old(listPath);
    if (old.exists()) {
        if (QFileInfo(listPath).size() > MaxListBytes)
            return {false, "the list of recently used files is too long to read"};
        if (!old.open(QIODevice::ReadOnly)) return {false, old.errorString()};
        existing = old.readAll();
        old.close();
    }
    const std::optional<QByteArray> changed = withRecentUse(existing, use);
    if (!changed) return {false, "the list of recently used files is not an XBEL document"};
    // The result is not needed: if the folder could not be made, opening the file below fails and
    // reports it.
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit(), so each early return
    // below leaves the old list untouched.
    QSaveFile file(listPath);
    if (!file.open(QIODevice::WriteOnly)) return {false, file.errorString()};
    // Which files a user opened is nobody else's business.
    if (!old.exists()) file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(*changed) != changed->size() || !file.commit()) return {false, file.errorString()};
    return {};
}

} // namespace slidora
