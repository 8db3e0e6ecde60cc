/*
 * Splits a command line into words, respecting quotes, and starts the first one with the rest as
 * arguments.
 */
#include "platform/qt/qtlauncher.h"

#include <QProcess>

bool QtLauncher::start(const QString &commandLine)
{
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty()) {
        return false;
    }
    const QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}
