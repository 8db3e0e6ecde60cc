/*
 * Hands the command line to runCli under a QCoreApplication and exits with its result.
 */
#include "cli/clicommands.h"
#include "platform/nativename.h"
#include "platform/timezone.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    settleLocalTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("voldex-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VOLDEX_VERSION));
    // Read only after app is built, since that takes Qt's own options out of argv.
    return runCli(argumentsFromNative(argc, argv));
}
