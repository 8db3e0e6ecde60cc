#pragma once

#include "records.h"

#include <QSqlQuery>
#include <QString>

class QSqlDatabase;
class QSqlError;

// What the catalog's source files share: running a statement, and reading a Files row.
namespace CatalogStatements {

// TimeStamp is stored as local time text.
inline const QString timeStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString engineText(const QSqlError &error);
// A forward-only query, prepared; values are bound to it afterwards. Throws CatalogError.
QSqlQuery prepare(const QSqlDatabase &db, const QString &text);
// Runs a prepared statement; throws CatalogError with the engine's text when it fails.
void execute(QSqlQuery &query);

// The Files columns readFile() takes, in its order.
QString fileColumns();
QString fileOrderBy(FileOrder order);
FileRecord readFile(const QSqlQuery &query);

} // namespace CatalogStatements
