#pragma once

#include "catalog/records.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class Catalog;
class QSqlDatabase;
class QSqlError;

// What the catalog's source files share: running a statement, and reading a Files row.
namespace CatalogStatements {

// TimeStamp is stored as local time text.
inline const QString timeStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString engineText(const QSqlError &error);
// The engine's primary result codes the program tells apart.
enum class EngineCode { Busy = 5, Locked = 6, ReadOnly = 8, Corrupt = 11, NotADatabase = 26 };
bool hasCode(const QSqlError &error, EngineCode code);
// Whether the engine found the file damaged (corrupt, or no database where one should be).
bool isDamage(const QSqlError &error);
// A forward-only query, prepared; values are bound to it afterwards. Throws CatalogError.
QSqlQuery prepare(const QSqlDatabase &db, const QString &text);
// Runs a prepared statement; throws CatalogError with the engine's text when it fails.
QSqlQuery prepare(const Catalog &catalog, const QString &text);
void execute(QSqlQuery &query);
// Prepares and runs a statement that returns no rows, with its values bound in order.
void run(const Catalog &catalog, const QString &statement, const QVariantList &values = {});

// A null QString would be bound as NULL; the catalog's text fields hold empty text instead.
QString text(const QString &value);
// TimeStamp as the catalog holds it.
QString timeStamp(const QDateTime &stamp);

// The Files columns readFile() takes, in its order.
QString fileColumns();
QString fileOrderBy(FileOrder order);
FileRecord readFile(const QSqlQuery &query);

} // namespace CatalogStatements
