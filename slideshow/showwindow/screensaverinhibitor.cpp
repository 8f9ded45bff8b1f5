#include "slideshow/showwindow/screensaverinhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>

namespace slidora {

namespace {
const QString Service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString Path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Interface = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusMessage screenSaverCall(const QString& method) {
    return QDBusMessage::createMethodCall(Service, Path, Interface, method);
}

// Asking for the session bus starts Qt's D-Bus thread, which can still be setting up when a
// short run ends. Without an address or the bus socket in the runtime folder there is no
// session bus to find, so it is not asked for.
bool sessionBusAnnounced() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}
} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent) : QObject(parent) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    mWanted = false;
    release();
}

void ScreenSaverInhibitor::setInhibited(bool on) {
    if (on == mWanted) return;
    mWanted = on;
    if (!on) {
        release();
        return;
    }
    if (mPending || mCookie != 0 || !sessionBusAnnounced()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << QStringLiteral("Playing a slide show");
    // Asynchronous, so a slow or absent service never holds up the show.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    mPending = true;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        mPending = false;
        const QDBusPendingReply<std::uint32_t> reply = *w;
        if (reply.isError()) return;
        mCookie = reply.value();
        // Playback may have stopped while the call was on its way.
        if (!mWanted) release();
    });
}

void ScreenSaverInhibitor::release() {
    if (mCookie == 0) return;
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << mCookie;
    mCookie = 0;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) bus.send(call);
}

} // namespace slidora
