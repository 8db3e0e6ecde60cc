/*
 * Runs SQL on a catalog's connection through Qt and turns a failed prepare or exec into a thrown
 * CatalogError, so callers check no return values. run() chains prepare(), binding by position and
 * execute(); text() and timeStamp() shape values before they are bound.
 */
#include "sqlstatement.h"

#include "catalog.h"
#include "catalogerror.h"

#include <QSqlError>

namespace {

CatalogError engineFailure(const QSqlError &error)
{
    const QString text = error.databaseText();
    return CatalogError(text.isEmpty() ? error.text() : text);
}

} // namespace

namespace SqlStatement {

QSqlQuery prepare(const Catalog &catalog, const QString &statement)
{
    QSqlQuery query(catalog.database());
    query.setForwardOnly(true);
    if (!query.prepare(statement)) {
        throw engineFailure(query.lastError());
    }
    return query;
}

void execute(QSqlQuery &query)
{
    if (!query.exec()) {
        throw engineFailure(query.lastError());
    }
}

void run(const Catalog &catalog, const QString &statement, const QVariantList &values)
{
    QSqlQuery query = prepare(catalog, statement);
    for (const QVariant &value : values) {
        query.addBindValue(value);
    }
    execute(query);
}

QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

QString timeStamp(const QDateTime &stamp)
{
    // An invalid stamp formats to a QString without text; text() sees to it that this is not bound
    // as NULL.
    return text(stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

} // namespace SqlStatement
