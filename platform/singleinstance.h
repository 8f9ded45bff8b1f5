#pragma once
// Keeps one editor running per user. A starting editor first asks whether another one
// listens on a local socket named after the main window class; if so it hands its
// command-line parameters over and ends, otherwise it becomes the editor that listens.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace slidora {

/// The name of the hand-off socket, shared with editors of other versions: do not change it.
inline constexpr char HandOffSocketName[] = "TMainFormslidora";

struct SingleInstanceOptions {
    /// Folder of the socket and its lock file; empty = SingleInstance::defaultFolder().
    /// Created when missing; it must belong to the current user and is made owner-only.
    QString folder;
    /// Socket name inside the folder.
    QString name = QString::fromLatin1(HandOffSocketName);
    /// Longest wait to connect to a running editor, and again to hand all names over to it.
    int timeoutMs = 5000;
    /// Longest wait for another editor that is starting at the same moment to decide.
    int lockWaitMs = 20000;
    /// Connections the listening editor serves at once; a new one past this closes the
    /// oldest, so a flood of idle connections can neither use up the editor's file handles
    /// nor keep a real hand-off out.
    int maxConnections = 64;
    /// A connection that delivers no whole name for this long is closed.
    int idleTimeoutMs = 3000;
    /// How often the listening editor checks that it still listens, and listens again when
    /// the server failed (as it does when the process ran out of file handles).
    int relistenIntervalMs = 1000;
    /// Runs between finding that nobody listens and starting to listen. Tests use it to hold
    /// that moment open while other editors start; the editor leaves it empty.
    std::function<void()> beforeListening;
};

struct SingleInstanceStart;

/// The listening side: lives in the first editor for its whole run and turns every
/// connection of a later editor into signals. Lives on the thread that called start(), whose
/// event loop must run; it never blocks that loop. Slots of its signals may run nested event
/// loops, but must not delete it (use deleteLater()).
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    /// Whole payloads a connection may have waiting unread; a peer that sends faster than
    /// the editor takes names is slowed down by the socket instead of filling memory.
    static constexpr int MaxBufferedPayloads = 500;

    /// Run first in the editor's main, after the application object exists. Sends each of
    /// `parameters` (file names, encoded as QFile::encodeName does) to a running editor when
    /// one listens, else starts listening. Both decisions are made under a lock file, so of
    /// editors started together exactly one listens. Blocks for at most about
    /// lockWaitMs + 2 × 2 × timeoutMs.
    static SingleInstanceStart start(const QStringList& parameters,
                                     const SingleInstanceOptions& options = {});

    /// $XDG_RUNTIME_DIR when set, else a folder of the user's own under the temporary folder
    /// (as QStandardPaths::RuntimeLocation chooses it).
    static QString defaultFolder();

    ~SingleInstance() override;

    /// Where the socket listens (a path in the private folder).
    QString serverPath() const;

signals:
    /// Another editor connected: restore and raise the main window. Sent once per
    /// connection, before any of its names.
    void raiseRequested();
    /// One whole payload arrived: the raw name bytes (length-prefixed content, not trimmed,
    /// not decoded; QFile::decodeName turns them into a path). Names of one connection come
    /// in the order they were sent.
    void nameReceived(const QByteArray& name);

private:
    SingleInstance(QLocalServer* server, const SingleInstanceOptions& options);
    void acceptConnections();
    void takeConnection(QLocalSocket* socket);
    void makeRoomForAConnection();
    void readPayloads(QLocalSocket* socket);
    void listenAgainIfStopped();

    QLocalServer* mServer; // child of this object
    QString mPath;
    int mMaxConnections;
    int mIdleTimeoutMs;
    QTimer* mListenCheck; // child of this object
    /// Open connections, oldest first.
    QList<QPointer<QLocalSocket>> mConnections;
};

struct SingleInstanceStart {
    /// Every parameter reached a running editor: end this process with exit code 0 without
    /// creating any window.
    bool handedOff = false;
    /// Set when this process is now the editor that listens; keep it for the whole run.
    std::unique_ptr<SingleInstance> receiver;
    /// Why neither happened (no private folder, the running editor did not answer, ...).
    /// The editor then runs on its own, without receiving hand-offs.
    QString error;
};

} // namespace slidora
