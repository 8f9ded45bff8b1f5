/*
 * Tests how an editor that starts second hands its file names over a local socket to the one
 * already running, and how the receiver copes with cut payloads, idle peers, leftover files,
 * foreign folders and a lack of file handles. startFirst() comes before any hand-off, since the
 * first start finds no listener and becomes the receiver. Two spies record its signals, which
 * arrive while the test runs the event loop, so tests wait for a count before they compare. Some
 * cases use helper processes instead, and read the outcome from the lines these print.
 */
#include "platform/handoffpayload.h"
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace slidora {
namespace {

// Uses the real encoder, so tests can send payloads by hand, whole or cut. Those that cut at 100
// bytes rely on a payload being longer than that.
QByteArray payloadFor(const QByteArray& name) {
    const std::string p =
        encodeHandOffPayload(std::string_view(name.constData(), std::size_t(name.size())));
    return QByteArray(p.data(), qsizetype(p.size()));
}

/// Waits (running the event loop) until `spy` has seen `count` signals.
bool waitForCount(QSignalSpy& spy, int count) {
    // The ten seconds apply to each gap between signals, not to the whole wait. More signals than
    // asked for also count as success, so tests compare the names or counts afterwards.
    while (spy.count() < count)
        if (!spy.wait(10000)) return spy.count() >= count;
    return true;
}

QList<QByteArray> namesOf(const QSignalSpy& spy) {
    QList<QByteArray> names;
    for (const QList<QVariant>& call : spy) names.append(call.at(0).toByteArray());
    return names;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    // Each test has a temporary folder of its own, so it meets neither another test's socket nor
    // that of an editor in use.
    SingleInstanceOptions options() const {
        SingleInstanceOptions o;
        o.folder = mDir.path();
        return o;
    }
    QString socketPath() const { return mDir.filePath(QString::fromLatin1(HandOffSocketName)); }

    /// Starts the first editor; its signals are recorded in mRaises and mNames.
    void startFirst() { startFirst(options()); }
    void startFirst(const SingleInstanceOptions& o) {
        // Without parameters there is nothing to hand over, so the result must be a receiver. The
        // spies are attached before the test goes on to run the event loop.
        SingleInstanceStart first = SingleInstance::start({}, o);
        ASSERT_TRUE(first.receiver) << first.error.toStdString();
        ASSERT_FALSE(first.handedOff);
        mReceiver = std::move(first.receiver);
        mRaises = std::make_unique<QSignalSpy>(mReceiver.get(), &SingleInstance::raiseRequested);
        mNames = std::make_unique<QSignalSpy>(mReceiver.get(), &SingleInstance::nameReceived);
    }

    void handOff(const QStringList& parameters) {
        // Returning does not mean that the receiver's signals have come, so callers follow this
        // with waitForCount().
        const SingleInstanceStart second = SingleInstance::start(parameters, options());
        EXPECT_TRUE(second.handedOff) << second.error.toStdString();
        EXPECT_FALSE(second.receiver);
    }

    // Destroyed in reverse order: the spies first, then the receiver, and last the folder that
    // holds its socket.
    QTemporaryDir mDir;
    std::unique_ptr<SingleInstance> mReceiver;
    std::unique_ptr<QSignalSpy> mRaises;
    std::unique_ptr<QSignalSpy> mNames;
};

TEST_F(SingleInstanceTest, SecondEditorHandsItsNamesOverInOrder) {
    startFirst();
    EXPECT_EQ(mReceiver->serverPath(), socketPath());
    const QString accented = QString::fromUtf8("/pics/\xC3\xA9t\xC3\xA9 3.jpg");
    // The outer spaces, the capitals and the accents must all arrive untouched, the last in the
    // file system's encoding. Three names in one hand-off still raise the window once.
    handOff({QStringLiteral("one.jpg"), QStringLiteral(" two.JPG "), accented});
    ASSERT_TRUE(waitForCount(*mNames, 3));
    EXPECT_EQ(namesOf(*mNames),
              (QList<QByteArray>{"one.jpg", " two.JPG ", QFile::encodeName(accented)}));
    EXPECT_EQ(mRaises->count(), 1);
}

TEST_F(SingleInstanceTest, SecondEditorWithoutParametersOnlyRaises) {
    startFirst();
    handOff({});
    ASSERT_TRUE(waitForCount(*mRaises, 1));
    // This second hand-off shows that the first sent no name: an empty one would stand before
    // "after.jpg" in the list. The two raises are one for each connection.
    handOff({QStringLiteral("after.jpg")});
    ASSERT_TRUE(waitForCount(*mNames, 1));
    EXPECT_EQ(namesOf(*mNames), QList<QByteArray>{"after.jpg"});
    EXPECT_EQ(mRaises->count(), 2);
}

TEST_F(SingleInstanceTest, LongNameArrivesCutTo255Bytes) {
    startFirst();
    // Each letter is one byte, so 300 bytes are sent and the last 45 are cut off.
    handOff({QString(300, QLatin1Char('n'))});
    ASSERT_TRUE(waitForCount(*mNames, 1));
    EXPECT_EQ(namesOf(*mNames).at(0), QByteArray(255, 'n'));
}

TEST_F(SingleInstanceTest, CutOffLastPayloadIsDropped) {
    startFirst();
    QLocalSocket peer;
    peer.connectToServer(socketPath());
    ASSERT_TRUE(peer.waitForConnected(5000));
    // One whole payload and the first 100 bytes of another, after which the connection ends.
    peer.write(payloadFor("whole.jpg") + payloadFor("cut.jpg").left(100));
    peer.disconnectFromServer();
    ASSERT_TRUE(waitForCount(*mNames, 1));
    // A later name shows that the cut one is gone: a kept remainder would appear as a name of its
    // own or spoil this one.
    handOff({QStringLiteral("next.jpg")});
    ASSERT_TRUE(waitForCount(*mNames, 2));
    EXPECT_EQ(namesOf(*mNames), (QList<QByteArray>{"whole.jpg", "next.jpg"}));
}

TEST_F(SingleInstanceTest, InterleavedConnectionsKeepTheirOwnPartialPayloads) {
    startFirst();
    QLocalSocket a;
    QLocalSocket b;
    a.connectToServer(socketPath());
    b.connectToServer(socketPath());
    ASSERT_TRUE(a.waitForConnected(5000) && b.waitForConnected(5000));
    const QByteArray alpha = payloadFor("alpha.jpg");
    a.write(alpha.left(100));
    ASSERT_TRUE(a.waitForBytesWritten(5000));
    // A raise comes for a connection before any whole name has arrived, so two raises show that
    // both peers are being served while the first has sent only part of its payload.
    ASSERT_TRUE(waitForCount(*mRaises, 2));
    b.write(payloadFor("beta.jpg"));
    ASSERT_TRUE(waitForCount(*mNames, 1));
    // Completes the first payload after the second peer's has arrived. Names come in the order
    // they are completed, so beta precedes alpha; a buffer shared by both peers would have mixed
    // their bytes.
    a.write(alpha.mid(100));
    ASSERT_TRUE(waitForCount(*mNames, 2));
    EXPECT_EQ(namesOf(*mNames), (QList<QByteArray>{"beta.jpg", "alpha.jpg"}));
}

TEST_F(SingleInstanceTest, NameHandlerMayRunAnEventLoop) {
    // The editor decodes each image it is handed and keeps its window alive meanwhile, so
    // the rest of the connection (its end included) may be handled inside that handler.
    startFirst();
    QList<QByteArray> seen;
    QObject::connect(mReceiver.get(), &SingleInstance::nameReceived, [&](const QByteArray& n) {
        seen.append(n);
        // Only the first name starts a nested loop. It runs until the other two have been seen, or
        // ten seconds at most, so they can be delivered while this handler is still active.
        if (seen.size() == 1) {
            const QDeadlineTimer bound(10000);
            while (seen.size() < 3 && !bound.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
    });
    QLocalSocket peer;
    peer.connectToServer(socketPath());
    ASSERT_TRUE(peer.waitForConnected(5000));
    peer.write(payloadFor("1.jpg"));
    ASSERT_TRUE(peer.waitForBytesWritten(5000));
    ASSERT_TRUE(waitForCount(*mRaises, 1));
    // The rest and the end of the connection are sent together, so the receiver may meet the
    // disconnect while the first name's handler still runs. No name may be lost or change its
    // place.
    peer.write(payloadFor("2.jpg") + payloadFor("3.jpg"));
    peer.disconnectFromServer();
    ASSERT_TRUE(waitForCount(*mNames, 3));
    EXPECT_EQ(seen, (QList<QByteArray>{"1.jpg", "2.jpg", "3.jpg"}));
}

TEST_F(SingleInstanceTest, ClosedEditorLeavesTheNameFreeForTheNext) {
    startFirst();
    // Closing the receiver has to remove the socket file; the start below must then become the
    // receiver again.
    mReceiver.reset();
    EXPECT_FALSE(QFileInfo::exists(socketPath()));
    startFirst();
}

#if defined(Q_OS_UNIX)

// The two things that may lie at the socket's path before a start: a socket without a listener,
// and an ordinary file.
enum class Leftover { CrashedEditorSocket, PlainFile };

class StaleSocket : public SingleInstanceTest, public ::testing::WithParamInterface<Leftover> {
protected:
    /// A socket file nobody listens on, as an editor that crashed leaves it.
    void leaveDeadSocket() {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath());
        // Strictly less, so that at least one zero byte of the cleared array remains to end the
        // path.
        ASSERT_LT(std::size_t(path.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        // The file made by bind stays after the descriptor is closed, and connecting to it is then
        // refused, just as after a crash.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
};

TEST_P(StaleSocket, DoesNotStopTheNextStart) {
    if (GetParam() == Leftover::CrashedEditorSocket) {
        leaveDeadSocket();
    } else {
        QFile file(socketPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Makes sure the leftover is really there, or the start below would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(socketPath()));
    startFirst();
    // A receiver alone is not enough: the name must also get through the socket that took the
    // leftover's place.
    handOff({QStringLiteral("x.jpg")});
    ASSERT_TRUE(waitForCount(*mNames, 1));
}

INSTANTIATE_TEST_SUITE_P(Leftovers, StaleSocket,
                         ::testing::Values(Leftover::CrashedEditorSocket, Leftover::PlainFile),
                         [](const auto& info) {
                             return info.param == Leftover::CrashedEditorSocket
                                        ? std::string("CrashedEditorSocket")
                                        : std::string("PlainFile");
                         });

TEST_F(SingleInstanceTest, SocketAndItsFolderAreForTheUserOnly) {
    SingleInstanceOptions o = options();
    // Neither of the two folders exists, so the start has to make both.
    o.folder = mDir.filePath(QStringLiteral("made/here"));
    SingleInstanceStart made = SingleInstance::start({}, o);
    ASSERT_TRUE(made.receiver) << made.error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(o.folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(made.receiver->serverPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Only the bits for group and others are checked here; the folder above must be exactly 0700.
    EXPECT_EQ(st.st_mode & 077, 0u);

    // An open folder of the user's own is closed before use.
    o.folder = mDir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(o.folder));
    // The umask limits the mode that mkdir gives, so the folder is opened wide explicitly.
    ASSERT_EQ(::chmod(QFile::encodeName(o.folder).constData(), 0777), 0);
    // The receiver lives only for this statement; what is checked next is the mode it leaves on
    // the folder.
    ASSERT_TRUE(SingleInstance::start({}, o).receiver);
    ASSERT_EQ(::stat(QFile::encodeName(o.folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SingleInstanceTest, RefusesAFolderOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
    SingleInstanceOptions o = options();
    o.folder = mDir.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(QDir().mkdir(o.folder));
    // Gives the folder to a user other than the root user running the test.
    ASSERT_EQ(::chown(QFile::encodeName(o.folder).constData(), 65534, 65534), 0);
    // A name is passed so that both outcomes are ruled out: it must not be handed over through
    // this folder, and no receiver may start in it.
    const SingleInstanceStart start = SingleInstance::start({QStringLiteral("a.jpg")}, o);
    EXPECT_FALSE(start.handedOff);
    EXPECT_FALSE(start.receiver);
    EXPECT_TRUE(start.error.contains(QStringLiteral("another user")))
        << start.error.toStdString();
}

#endif

// The cases below run stand-in editors as separate processes.

struct HelperRun {
    // Stays -1 if the helper had to be killed or crashed, so comparing with 0 catches both.
    int exitCode = -1;
    QList<QByteArray> lines;
};

// Returns without waiting for the start. The parent owns the process, and destroying a QProcess
// kills it if it still runs. With waitForGo, one variable is added to a copy of the environment;
// the race test expects such a helper to print READY and hold until it is sent a line.
QProcess* launchHelper(const QStringList& arguments, QObject* parent, bool waitForGo = false) {
    auto* process = new QProcess(parent);
    if (waitForGo) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SLIDORA_HELPER_WAIT"), QStringLiteral("1"));
        process->setProcessEnvironment(environment);
    }
    process->setProgram(QStringLiteral(SLIDORA_SINGLEINSTANCE_HELPER));
    process->setArguments(arguments);
    process->start();
    return process;
}

HelperRun finish(QProcess* process) {
    HelperRun run;
    // It may have ended already while a test ran the event loop.
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(30000)) {
        process->kill();
        process->waitForFinished();
        return run;
    }
    if (process->exitStatus() != QProcess::NormalExit) return run;
    run.exitCode = process->exitCode();
    // Holds only what has not been read yet, so a line already taken by nextLine() is missing
    // here. Empty lines and READY are dropped so that tests can compare the whole list.
    run.lines = process->readAllStandardOutput().split('\n');
    run.lines.removeAll(QByteArray());
    run.lines.removeAll("READY");
    return run;
}

TEST_F(SingleInstanceTest, HandOffFromAnotherProcessCarriesMoreNamesThanTheBufferHolds) {
    startFirst();
    // A hundred more than the receiver may buffer, so the names can arrive complete only if it
    // empties its buffer while the sender goes on.
    const int count = SingleInstance::MaxBufferedPayloads + 100;
    QStringList arguments{mDir.path(), QString::fromLatin1(HandOffSocketName), QStringLiteral("0")};
    QList<QByteArray> expected;
    for (int i = 0; i < count; ++i) {
        expected.append(QByteArray::number(i) + ".jpg");
        arguments.append(QString::fromLatin1(expected.back()));
    }
    QObject owner;
    QProcess* sender = launchHelper(arguments, &owner);
    // The names are awaited before finish(), which blocks without running the event loop: the
    // receiver lives in this thread and could not read meanwhile.
    ASSERT_TRUE(waitForCount(*mNames, count));
    const HelperRun run = finish(sender);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, QList<QByteArray>{"HANDED_OFF"});
    EXPECT_EQ(namesOf(*mNames), expected);
    EXPECT_EQ(mRaises->count(), 1);
}

/// Runs the event loop until `done` holds or ten seconds have passed; returns `done()`.
bool processEventsUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

/// Hands `name` over from another process and waits until the receiver has it.
void handOffFromAnotherProcess(const QString& folder, const QString& name, QSignalSpy& names) {
    QObject owner;
    QProcess* sender = launchHelper(
        {folder, QString::fromLatin1(HandOffSocketName), QStringLiteral("0"), name}, &owner);
    // Counts from the start of the spy, so the spy must still be empty when this helper is called.
    EXPECT_TRUE(waitForCount(names, 1));
    const HelperRun run = finish(sender);
    EXPECT_EQ(run.lines, QList<QByteArray>{"HANDED_OFF"});
    // value(0) gives an empty name if none arrived, so the test fails here instead of reading past
    // the list's end.
    EXPECT_EQ(namesOf(names).value(0), name.toUtf8());
}

TEST_F(SingleInstanceTest, AFloodOfIdleConnectionsHoldsFewPlacesAndTheHandOffArrives) {
    SingleInstanceOptions o = options();
    o.maxConnections = 8;
    // A minute is longer than the waits below, so idleness does not free the places in time; the
    // limit of eight has to do it.
    o.idleTimeoutMs = 60000;
    startFirst(o);
    std::vector<std::unique_ptr<QLocalSocket>> flood;
    for (int i = 0; i < 40; ++i) {
        flood.push_back(std::make_unique<QLocalSocket>());
        flood.back()->connectToServer(socketPath());
    }
    // All forty raise the window, although no more than eight may keep their place.
    ASSERT_TRUE(waitForCount(*mRaises, 40));
    handOffFromAnotherProcess(mDir.path(), QStringLiteral("late.jpg"), *mNames);
    const auto stillServed = [&flood] {
        return std::count_if(flood.begin(), flood.end(), [](const auto& socket) {
            return socket->state() == QLocalSocket::ConnectedState;
        });
    };
    // The clients learn that they were closed through their own events, so the count is polled
    // while the loop runs. It starts at up to 40 and must fall to 8 or fewer.
    EXPECT_TRUE(processEventsUntil([&] { return stillServed() <= 8; })) << stillServed();
}

TEST_F(SingleInstanceTest, AConnectionThatSendsNoWholeNameIsClosed) {
    SingleInstanceOptions o = options();
    o.idleTimeoutMs = 100;
    startFirst(o);
    QLocalSocket silent;
    QSignalSpy closed(&silent, &QLocalSocket::disconnected);
    silent.connectToServer(socketPath());
    ASSERT_TRUE(silent.waitForConnected(5000));
    // Ten bytes begin a name without completing it, which must not keep the connection open beyond
    // the 100 milliseconds.
    silent.write(payloadFor("a.jpg").left(10));
    EXPECT_TRUE(closed.wait(10000));
    EXPECT_EQ(mNames->count(), 0);
}

#if defined(Q_OS_LINUX)
TEST_F(SingleInstanceTest, ListensAgainAfterRunningOutOfFileHandles) {
    SingleInstanceOptions o = options();
    // A short interval, so the new attempt to listen comes well within the ten seconds allowed
    // below.
    o.relistenIntervalMs = 50;
    startFirst(o);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The lowest free handle goes to the client; the server's accept then finds none.
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit tight = saved;
    // The limit is one above the highest handle allowed. If the lowest free one is 20, a limit of
    // 21 leaves just handle 20, which the client takes.
    tight.rlim_cur = rlim_t(lowestFree) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    QLocalSocket client;
    client.connectToServer(socketPath());
    // The socket file disappears when the receiver stops listening, which is the sign that its
    // accept has failed.
    const bool serverFailed = processEventsUntil([this] { return !QFileInfo::exists(socketPath()); });
    ::setrlimit(RLIMIT_NOFILE, &saved);
    client.abort();
    // Checked only after the old limit is back, so a failure here does not leave later tests short
    // of handles.
    ASSERT_TRUE(serverFailed) << "the accept did not fail";
    // The file's return shows that the receiver listens again; the hand-off after it shows that
    // names get through.
    ASSERT_TRUE(processEventsUntil([this] { return QFileInfo::exists(socketPath()); }));
    handOffFromAnotherProcess(mDir.path(), QStringLiteral("after.jpg"), *mNames);
}
#endif

/// The next line a helper prints, or an empty line when it prints none.
QByteArray nextLine(QProcess* process) {
    // Output may arrive in pieces, so this waits until a whole line is there, with up to 30
    // seconds for each piece.
    while (!process->canReadLine())
        if (!process->waitForReadyRead(30000)) return {};
    return process->readLine().trimmed();
}

TEST(SingleInstanceRace, EditorsStartedTogetherEndWithOneListening) {
    constexpr int Editors = 4;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        QTemporaryDir dir;
        QObject owner; // kills helpers still running when the round ends early
        QList<QProcess*> processes;
        QSet<QByteArray> parameters;
        for (int i = 0; i < Editors; ++i) {
            const QByteArray parameter = "editor" + QByteArray::number(i) + ".jpg";
            parameters.insert(parameter);
            processes.append(launchHelper({dir.path(), QString::fromLatin1(HandOffSocketName),
                                           QString::number(Editors - 1),
                                           QString::fromLatin1(parameter)},
                                          &owner, true));
        }
        // All are loaded and waiting; let them go together so their decisions overlap.
        for (QProcess* process : processes) ASSERT_EQ(nextLine(process), "READY");
        // All are told to go before any write is waited for; waiting after each one would start
        // them one by one.
        for (QProcess* process : processes) process->write("go\n");
        for (QProcess* process : processes) ASSERT_TRUE(process->waitForBytesWritten(30000));

        QProcess* listener = nullptr;
        int handedOff = 0;
        for (QProcess* process : processes) {
            const QByteArray decision = nextLine(process);
            if (decision == "LISTENING") {
                // Still null unless another process has already reported that it listens.
                ASSERT_EQ(listener, nullptr) << "a second editor listens";
                listener = process;
            } else {
                EXPECT_EQ(decision, "HANDED_OFF");
                ++handedOff;
            }
        }
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(handedOff, Editors - 1);

        // Nobody hands the listener its own parameter, the fourth argument, so the set starts with
        // it. The other three must come from its NAME lines.
        QSet<QByteArray> received{listener->arguments().at(3).toLatin1()};
        for (QProcess* process : processes) {
            const HelperRun run = finish(process);
            EXPECT_EQ(run.exitCode, 0);
            if (process != listener) continue;
            // Five characters are the length of "NAME ", so "NAME editor2.jpg" adds "editor2.jpg".
            // Sets are compared because the order in which the editors hand over is not fixed.
            for (const QByteArray& line : run.lines)
                if (line.startsWith("NAME ")) received.insert(line.mid(5));
        }
        EXPECT_EQ(received, parameters);
    }
}

} // namespace
} // namespace slidora
