/*
 * Starts one bash process and turns each way it can go wrong into nullopt, so a caller has a
 * single result to test.
 */
#include "support/shellcommand.h"

#include <QDebug>
#include <QProcess>
#include <QProcessEnvironment>

std::optional<QByteArray> runShell(const QString &command, const QString &folder)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    // No start, no end within 60 seconds, a crash and a non-zero exit code all count as failure.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << command << "failed:" << process.readAllStandardError()
                             << process.readAllStandardOutput();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}
