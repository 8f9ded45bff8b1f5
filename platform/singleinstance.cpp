#include "platform/singleinstance.h"

#include "platform/handoffpayload.h"
#include "platform/peercredentials.h"
#include "platform/privatefolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace slidora {

namespace {

enum class SendOutcome { Sent, NoServer, Failed };

QByteArray encodeAll(const QStringList& parameters) {
    QByteArray data;
    data.reserve(parameters.size() * qsizetype(HandOffPayloadSize));
    for (const QString& parameter : parameters) {
        const QByteArray name = QFile::encodeName(parameter);
        const std::string payload =
            encodeHandOffPayload(std::string_view(name.constData(), std::size_t(name.size())));
        data.append(payload.data(), qsizetype(payload.size()));
    }
    return data;
}

QString serverPathFor(const QString& folder, const QString& name) {
#if defined(Q_OS_WIN)
    // Named pipes live in their own namespace; the user name keeps users apart.
    Q_UNUSED(folder);
    return name + QLatin1Char('-') + qEnvironmentVariable("USERNAME");
#else
    return QDir(folder).filePath(name);
#endif
}

// Nobody listening leaves either no socket file or a stale one from an editor that crashed;
// any other failure (a busy editor, no access) must not take the socket away from it.
bool meansNoServer(QLocalSocket::LocalSocketError error) {
    return error == QLocalSocket::ServerNotFoundError ||
           error == QLocalSocket::ConnectionRefusedError;
}

bool writeAll(QLocalSocket& socket, const QByteArray& data, QDeadlineTimer deadline) {
    if (!data.isEmpty() && socket.write(data) != data.size()) return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
    return true;
}

SendOutcome sendPayloads(const QString& path, const QByteArray& data, int timeoutMs,
                         QString& message) {
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs)) {
        if (meansNoServer(socket.error())) return SendOutcome::NoServer;
        message = QStringLiteral("Cannot reach the running editor: %1").arg(socket.errorString());
        return SendOutcome::Failed;
    }
    const QDeadlineTimer deadline(timeoutMs);
    if (!writeAll(socket, data, deadline)) {
        message = QStringLiteral("The running editor did not take the names: %1")
                      .arg(socket.errorString());
        return SendOutcome::Failed;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(int(deadline.remainingTime()));
    return SendOutcome::Sent;
}

std::unique_ptr<QLocalServer> listenAt(const QString& path, QString& message) {
    // Reached only when nothing answers at `path`: what lies there is left over.
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        message = QStringLiteral("Cannot listen for other editors: %1").arg(server->errorString());
        return nullptr;
    }
    message.clear();
    return server;
}

} // namespace

SingleInstanceStart SingleInstance::start(const QStringList& parameters,
                                          const SingleInstanceOptions& options) {
    SingleInstanceStart result;
    const QString folder = options.folder.isEmpty() ? defaultFolder() : options.folder;
    if (const PrivateFolderResult prepared = ensurePrivateFolder(folder); !prepared.ok) {
        result.error = prepared.message;
        return result;
    }
    const QString path = serverPathFor(folder, options.name);

    // Between "nobody listens" and "now I listen" another editor starting at the same moment
    // would make the same decision; the lock makes the two steps one. Without the lock (it
    // could not be taken in time) the editor still starts: only that guard is lost.
    QLockFile lock(QDir(folder).filePath(options.name + QStringLiteral(".lock")));
    lock.tryLock(options.lockWaitMs);

    const QByteArray data = encodeAll(parameters);
    // A second try covers an editor that went away while the names were on their way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (sendPayloads(path, data, options.timeoutMs, result.error)) {
        case SendOutcome::Sent:
            result.error.clear();
            result.handedOff = true;
            return result;
        case SendOutcome::Failed:
            continue;
        case SendOutcome::NoServer:
            if (options.beforeListening) options.beforeListening();
            if (auto server = listenAt(path, result.error))
                result.receiver.reset(new SingleInstance(server.release(), options));
            return result;
        }
    }
    return result;
}

QString SingleInstance::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return runtime;
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return QDir::temp().filePath(QStringLiteral("slidora-") + user);
}

SingleInstance::SingleInstance(QLocalServer* server, const SingleInstanceOptions& options)
    : mServer(server), mPath(server->fullServerName()),
      mMaxConnections(std::max(1, options.maxConnections)),
      mIdleTimeoutMs(options.idleTimeoutMs), mListenCheck(new QTimer(this)) {
    mServer->setParent(this);
    connect(mServer, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    connect(mListenCheck, &QTimer::timeout, this, &SingleInstance::listenAgainIfStopped);
    mListenCheck->start(options.relistenIntervalMs);
}

SingleInstance::~SingleInstance() {
    // Open connections close with the server below; their last signals must not reach an
    // object that is going away.
    for (QLocalSocket* socket : mServer->findChildren<QLocalSocket*>()) socket->disconnect(this);
}

QString SingleInstance::serverPath() const { return mServer->fullServerName(); }

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = mServer->nextPendingConnection()) takeConnection(socket);
}

void SingleInstance::listenAgainIfStopped() {
    // A failed accept (no file handles left) closes the server and removes its socket file.
    // listen() refuses a path that exists, so an editor that started meanwhile keeps it.
    if (!mServer->isListening()) mServer->listen(mPath);
}

void SingleInstance::makeRoomForAConnection() {
    mConnections.removeAll(nullptr);
    while (mConnections.size() >= mMaxConnections) {
        const QPointer<QLocalSocket> oldest = mConnections.takeFirst();
        if (oldest) oldest->abort(); // its disconnected handler deletes it
    }
}

void SingleInstance::takeConnection(QLocalSocket* socket) {
    if (!peerIsSameUser(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    makeRoomForAConnection();
    mConnections.append(socket);
    socket->setReadBufferSize(MaxBufferedPayloads * qint64(HandOffPayloadSize));
    // A sender writes all its names at once; one that holds the connection without sending
    // a whole name only takes a place.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, &QLocalSocket::abort);
    idle->start(mIdleTimeoutMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
        if (socket->bytesAvailable() >= qint64(HandOffPayloadSize)) idle->start(mIdleTimeoutMs);
        readPayloads(socket);
    });
    // Whole payloads still buffered are delivered; a cut-off last one is dropped with the
    // socket.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        QPointer<QLocalSocket> alive(socket);
        readPayloads(socket);
        if (alive) socket->deleteLater();
    });
    emit raiseRequested();
}

void SingleInstance::readPayloads(QLocalSocket* socket) {
    // A receiver of nameReceived may run a nested event loop, in which this socket or even
    // this object can be deleted; check both after every signal.
    const QPointer<QLocalSocket> alive(socket);
    const QPointer<SingleInstance> self(this);
    while (alive && self && socket->bytesAvailable() >= qint64(HandOffPayloadSize)) {
        const QByteArray bytes = socket->read(qint64(HandOffPayloadSize));
        const auto name =
            decodeHandOffPayload(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (name) emit nameReceived(QByteArray(name->data(), qsizetype(name->size())));
    }
}

} // namespace slidora
