// A stand-in editor for the single-instance tests, run as a separate process:
//   platform_singleinstance_helper <folder> <name> <expected names> [parameters...]
// It hands its parameters to a running instance ("HANDED_OFF"), or listens ("LISTENING"),
// prints "NAME <name>" for each name it receives and ends once it has the expected number.
// With SLIDORA_HELPER_WAIT=1 it first waits for a line on standard input, so that several
// helpers, already loaded, can be let go at the same moment, and it then takes a while
// between finding nobody listening and listening, so that the others start meanwhile.
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        say("usage: platform_singleinstance_helper <folder> <name> <expected> [parameters...]");
        return 2;
    }
    slidora::SingleInstanceOptions options;
    options.folder = args.at(1);
    options.name = args.at(2);
    const int expected = args.at(3).toInt();
    if (qEnvironmentVariableIntValue("SLIDORA_HELPER_WAIT") == 1) {
        say("READY");
        for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
        }
        options.beforeListening = [] { QThread::msleep(300); };
    }
    slidora::SingleInstanceStart start = slidora::SingleInstance::start(args.mid(4), options);
    if (start.handedOff) {
        say("HANDED_OFF");
        return 0;
    }
    if (!start.receiver) {
        say("ERROR " + start.error.toUtf8());
        return 1;
    }
    say("LISTENING");
    int received = 0;
    QObject::connect(start.receiver.get(), &slidora::SingleInstance::nameReceived, &app,
                     [&](const QByteArray& name) {
                         say("NAME " + name);
                         if (++received >= expected) app.quit();
                     });
    if (expected <= 0) return 0;
    // A listener whose names never come (a failed test) must not outlive its test for long.
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
