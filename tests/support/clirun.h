#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// voldex-cli run by a test as a user runs it, with a home folder of the test's own. Header-only;
// the test names the program's path in VOLDEX_CLI.
namespace CliRun {

struct Result
{
    int status = -1;
    QString out;
    QString err;
};

// Started, reading nothing on its standard input; the parent owns it until finish().
inline QProcess *start(QObject *parent, const QString &home, const QStringList &arguments)
{
    auto *process = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VOLDEX_HOME"), home);
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(QStringLiteral(VOLDEX_CLI), arguments);
    return process;
}

// Waits for it to end, then deletes it; a status of -1 when it did not end by itself in time.
inline Result finish(QProcess *process)
{
    Result result;
    if (process->waitForFinished(120000) && process->exitStatus() == QProcess::NormalExit) {
        result = {process->exitCode(), QString::fromUtf8(process->readAllStandardOutput()),
                  QString::fromUtf8(process->readAllStandardError())};
    }
    delete process;
    return result;
}

} // namespace CliRun
