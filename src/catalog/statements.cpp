#include "catalog/statements.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/serverengine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace CatalogStatements {

QString engineText(const QSqlError &error)
{
    const QString text = error.databaseText();
    return text.isEmpty() ? error.text() : text;
}

QString failureText(const QSqlQuery &query)
{
    const QString text = engineText(query.lastError());
    return connectionLost(query.driver()) ? lostConnectionText(text) : text;
}

bool hasCode(const QSqlError &error, EngineCode code)
{
    // The driver reports extended codes; their low byte is the primary one.
    return (error.nativeErrorCode().toInt() & 0xff) == int(code);
}

bool isDamage(const QSqlError &error)
{
    return hasCode(error, EngineCode::Corrupt) || hasCode(error, EngineCode::NotADatabase);
}

namespace {

QSqlQuery prepared(const QSqlDatabase &db, const QString &text, bool forwardOnly)
{
    QSqlQuery query(db);
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(text)) {
        throw CatalogError(failureText(query));
    }
    return query;
}

} // namespace

QSqlQuery prepare(const QSqlDatabase &db, const QString &text)
{
    return prepared(db, text, true);
}

QSqlQuery prepare(const Catalog &catalog, const QString &text)
{
    return prepared(catalog.database(), catalog.engine().statement(text), catalog.engine().stepsRows());
}

void execute(QSqlQuery &query)
{
    if (!query.exec()) {
        throw CatalogError(failureText(query));
    }
}

void run(const Catalog &catalog, const QString &statement, const QVariantList &values)
{
    if (values.isEmpty()) {
        // Run as it is: the server prepares queries and changes of rows only, not the making of
        // tables or the bounds of a transaction.
        QSqlQuery query(catalog.database());
        if (!query.exec(catalog.engine().statement(statement))) {
            throw CatalogError(failureText(query));
        }
        return;
    }
    QSqlQuery query = prepare(catalog, statement);
    for (const QVariant &value : values) {
        query.addBindValue(value);
    }
    execute(query);
}

qint64 number(const Catalog &catalog, const QString &statement)
{
    QSqlQuery query = prepare(catalog, statement);
    execute(query);
    query.next();
    return query.value(0).toLongLong();
}

QString text(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace CatalogStatements
