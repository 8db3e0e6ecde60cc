#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class Catalog;
class QSqlDatabase;
class QSqlError;

// What the statements of every table share: preparing and running them, the engine's failures, and
// text as the catalog holds it. The statements themselves live with their table (disks, files,
// archiveentries).
namespace CatalogStatements {

QString engineText(const QSqlError &error);
// The engine's text for the query's failure; for a server's connection lost meanwhile, what that
// means for the command comes first.
QString failureText(const QSqlQuery &query);
// The engine's primary result codes the program tells apart.
enum class EngineCode { Busy = 5, Locked = 6, ReadOnly = 8, Corrupt = 11, NotADatabase = 26 };
bool hasCode(const QSqlError &error, EngineCode code);
// Whether the engine found the file damaged (corrupt, or no database where one should be).
bool isDamage(const QSqlError &error);
// A forward-only query, prepared; values are bound to it afterwards. Throws CatalogError.
QSqlQuery prepare(const QSqlDatabase &db, const QString &text);
QSqlQuery prepare(const Catalog &catalog, const QString &text);
// Runs a prepared statement; throws CatalogError with the engine's text when it fails.
void execute(QSqlQuery &query);
// Prepares and runs a statement that returns no rows, with its values bound in order.
void run(const Catalog &catalog, const QString &statement, const QVariantList &values = {});
// Prepares and runs a statement that returns one number, and returns it.
qint64 number(const Catalog &catalog, const QString &statement);

// A null QString would be bound as NULL; the catalog's text fields hold empty text instead.
QString text(const QString &value);

} // namespace CatalogStatements
