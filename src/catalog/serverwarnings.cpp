/*
 * Filters Qt's log: the driver's warnings about statements it cannot free on a lost connection are
 * dropped, and other messages pass to the handler that was replaced.
 */
#include "catalog/serverwarnings.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace {

QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The driver's words, and libpq's for a connection that is gone.
bool isLostStatement(QtMsgType type, const QString &message)
{
    // Both the prefix and a lost-connection text must match, so a failed free with another cause
    // is still reported.
    if (type != QtWarningMsg || !message.startsWith(QLatin1String("Unable to free statement"))) {
        return false;
    }
    return message.contains(QLatin1String("no connection to the server")) ||
           message.contains(QLatin1String("server closed the connection")) ||
           message.contains(QLatin1String("terminating connection"));
}

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isLostStatement(type, message)) {
        return;
    }
    if (const QtMessageHandler previous = previousHandler()) {
        previous(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void quietLostStatements()
{
    // The static's initializer runs once, however often this is called: a second install would get
    // quietHandler back as the previous handler, which would then call itself without end.
    static const bool installed = [] {
        previousHandler() = qInstallMessageHandler(quietHandler);
        return true;
    }();
    Q_UNUSED(installed);
}
