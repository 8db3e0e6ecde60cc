#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class Catalog;

// Statements on the catalog's connection, with every value bound. Failures throw CatalogError
// with the engine's text.
namespace SqlStatement {

// Prepared once, forward-only; run as often as needed with new bound values.
QSqlQuery prepare(const Catalog &catalog, const QString &statement);
void execute(QSqlQuery &query);
// Prepares and runs a statement that returns no rows, with its values bound in order.
void run(const Catalog &catalog, const QString &statement, const QVariantList &values = {});

// A null QString would be bound as NULL; the catalog's text fields hold empty text instead.
QString text(const QString &value);
// TimeStamp as the catalog holds it: local time "yyyy-MM-dd HH:mm:ss".
QString timeStamp(const QDateTime &stamp);

} // namespace SqlStatement
