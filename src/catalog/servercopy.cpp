#include "catalog/servercopy.h"

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "catalog/serverengine.h"
#include "catalog/statements.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

namespace {

// The rows are handed to libpq this many bytes at a time.
constexpr qsizetype sendAtOnce = 1 << 20;

// A value as the COPY's text format writes it: NULL as \N, text with the backslash, tab, newline
// and carriage return escaped.
void appendValue(QByteArray &line, const QVariant &value)
{
    if (value.isNull()) {
        line += "\\N";
        return;
    }
    const QByteArray utf8 = value.toString().toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

QString serverText(PGconn *connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// The statement's end as the server tells it, failing or not; the results are read to the last.
void finish(PGconn *connection, const Catalog &catalog)
{
    QString failure;
    while (const std::unique_ptr<PGresult, decltype(&PQclear)> result{PQgetResult(connection), PQclear}) {
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK && failure.isEmpty()) {
            failure = QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed();
        }
    }
    if (failure.isEmpty() && PQstatus(connection) == CONNECTION_BAD) {
        failure = serverText(connection);
    }
    if (!failure.isEmpty()) {
        throw CatalogError(connectionLost(catalog.database().driver()) ? lostConnectionText(failure) : failure);
    }
}

} // namespace

qint64 copyToServer(const Catalog &catalog, const QString &table, const QStringList &columns, QSqlQuery &rows)
{
    PGconn *connection = serverConnection(catalog.database().driver());
    if (!connection) {
        throw CatalogError(QStringLiteral("The catalog is not on a server."));
    }
    const QByteArray statement =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))).toUtf8();
    if (!PQsendQuery(connection, statement.constData())) {
        throw CatalogError(lostConnectionText(serverText(connection)));
    }
    {
        const std::unique_ptr<PGresult, decltype(&PQclear)> started{PQgetResult(connection), PQclear};
        if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN) {
            const QString failure =
                started ? QString::fromUtf8(PQresultErrorMessage(started.get())).trimmed() : serverText(connection);
            finish(connection, catalog);
            throw CatalogError(failure);
        }
    }
    qint64 highest = 0;
    QByteArray pending;
    pending.reserve(sendAtOnce + 4096);
    const auto send = [&] {
        // libpq fails to send only on a connection lost.
        if (PQputCopyData(connection, pending.constData(), int(pending.size())) != 1) {
            throw CatalogError(lostConnectionText(serverText(connection)));
        }
        pending.clear();
    };
    while (rows.next()) {
        for (int column = 0; column < columns.size(); ++column) {
            if (column > 0) {
                pending += '\t';
            }
            appendValue(pending, rows.value(column));
        }
        pending += '\n';
        highest = std::max(highest, rows.value(0).toLongLong());
        if (pending.size() >= sendAtOnce) {
            send();
        }
    }
    send();
    // The source failing midway ends its rows early: the server then drops what the statement took.
    const bool sourceFailed = rows.lastError().isValid();
    if (PQputCopyEnd(connection, sourceFailed ? "the copy's source failed" : nullptr) != 1) {
        throw CatalogError(lostConnectionText(serverText(connection)));
    }
    if (sourceFailed) {
        finish(connection, catalog);
        throw CatalogError(CatalogStatements::failureText(rows));
    }
    finish(connection, catalog);
    return highest;
}
