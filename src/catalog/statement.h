#pragma once

#include <QSqlQuery>
#include <QString>

class QSqlDatabase;
class QSqlError;

// Running statements on a connection: every failure becomes a CatalogError with the engine's text.
namespace Statement {

QString engineText(const QSqlError &error);
// A forward-only query, prepared; values are bound to it afterwards.
QSqlQuery prepare(const QSqlDatabase &db, const QString &text);
void execute(QSqlQuery &query);

} // namespace Statement
