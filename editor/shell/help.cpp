#include "editor/shell/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace slidora {

QString helpPageForTopic(int topic) {
    switch (topic) {
    case HelpTopicStandalone: return QStringLiteral("standalone.html");
    case HelpTopicViewer: return QStringLiteral("viewer.html");
    case HelpTopicPrint: return QStringLiteral("printing.html");
    case HelpTopicPreferences: return QStringLiteral("preferences.html");
    default: return QStringLiteral("index.html");
    }
}

QString helpFolder() {
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {appDir + "/help", appDir + "/../share/slidora/help"}) {
        if (QFileInfo::exists(candidate + "/index.html")) return QDir::cleanPath(candidate);
    }
    return {};
}

bool openHelpTopic(int topic) {
    const QString folder = helpFolder();
    if (folder.isEmpty()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder + "/" + helpPageForTopic(topic)));
}

} // namespace slidora
