/*
 * Finds the shipped help pages and gets one on screen. openHelpTopic turns a topic number into a
 * file URL inside the folder found by helpFolder and passes it to openHelpPage, which tries the
 * desktop first. When the desktop reports failure, at once or later through the launcher process,
 * showHelpInWindow displays the same page in the editor's own window.
 */
#include "editor/shell/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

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
    // Beside the program in a build tree; in share/slidora/help when installed.
    for (const QString& candidate : {appDir + "/help", appDir + "/" SLIDORA_HELP_FROM_PROGRAM}) {
        // The index page must be there, so an empty or unrelated help folder beside the program
        // does not hide the installed one.
        if (QFileInfo::exists(candidate + "/index.html")) return QDir::cleanPath(candidate);
    }
    return {};
}

QTextBrowser* showHelpInWindow(const QUrl& page) {
    // One window for the whole run, reused by every later request.
    static QPointer<QDialog> window;
    // Closing the window deletes it (WA_DeleteOnClose) and the QPointer turns null, so the next
    // request builds a new one instead of using a dead pointer.
    if (!window) {
        window = new QDialog(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName("helpWindow");
        window->setWindowTitle("Slidora Help");
        auto* browser = new QTextBrowser(window);
        browser->setObjectName("helpBrowser");
        browser->setOpenExternalLinks(true); // web links go to the desktop's browser
        // A page without a title leaves the previous window title standing.
        QObject::connect(browser, &QTextBrowser::sourceChanged, window.data(), [browser] {
            if (!browser->documentTitle().isEmpty())
                browser->window()->setWindowTitle(browser->documentTitle());
        });
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        window->resize(720, 560);
    }
    auto* browser = window->findChild<QTextBrowser*>("helpBrowser");
    browser->setSource(page);
    window->show();
    window->raise();
    window->activateWindow();
    return browser;
}

void openHelpPage(const QUrl& page, const QString& opener) {
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(page)) showHelpInWindow(page);
        return;
    }
    // The launcher is watched to its end: it starts fine and only then finds no browser to
    // hand the page to (a bare window manager, a container), which QDesktopServices does
    // not report.
    auto* process = new QProcess(qApp);
    QObject::connect(process, &QProcess::finished, process,
                     [process, page](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             showHelpInWindow(page);
                         // Deleted later because this runs inside one of the process's own
                         // signals.
                         process->deleteLater();
                     });
    // A launcher that cannot start never emits finished, so that case is handled here. A crash
    // emits both signals; the early return leaves it to the finished handler, so the page is shown
    // and the process deleted once.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, page](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         showHelpInWindow(page);
                         process->deleteLater();
                     });
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(opener, {page.toString()});
}

bool openHelpTopic(int topic) {
    const QString folder = helpFolder();
    if (folder.isEmpty()) return false;
    const QUrl page = QUrl::fromLocalFile(folder + "/" + helpPageForTopic(topic));
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    openHelpPage(page, QStringLiteral("xdg-open"));
#else
    openHelpPage(page, {});
#endif
    // True means the page was handed on; a launcher may still fail later.
    return true;
}

} // namespace slidora
