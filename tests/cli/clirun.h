#pragma once
// Runs the built slidora-cli as a user's shell would, and keeps what it said.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace slidora::test {

struct CliRun {
    int exitCode = -1; ///< -1 when it did not finish in time or crashed
    QByteArray out;
    QByteArray err;
};

inline CliRun runCli(const QStringList& args,
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                     int deadlineMs = 120000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SLIDORA_CLI_PATH), args);
    CliRun run;
    if (!process.waitForFinished(deadlineMs)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace slidora::test
