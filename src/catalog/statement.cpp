/*
 * Prepares and executes queries on a given connection, throwing CatalogError with the database's
 * own text, or QSqlError's general text when that is empty, so a caller that gets past either call
 * knows it succeeded.
 */
#include "statement.h"

#include "catalogerror.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace Statement {

QString engineText(const QSqlError &error)
{
    const QString text = error.databaseText();
    return text.isEmpty() ? error.text() : text;
}

QSqlQuery prepare(const QSqlDatabase &db, const QString &text)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(text)) {
        throw CatalogError(engineText(query.lastError()));
    }
    return query;
}

void execute(QSqlQuery &query)
{
    if (!query.exec()) {
        throw CatalogError(engineText(query.lastError()));
    }
}

} // namespace Statement
