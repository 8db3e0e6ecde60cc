#pragma once

#include <QString>
#include <QStringList>

class Catalog;
class QSqlQuery;

// Writes every row the query reads, whose columns are the columns named in their order, into the
// table of a catalog on a server through the server's COPY: the rows stream to it in one statement,
// where an INSERT would cost a round trip for each row or batch. Returns the highest value of the
// first column. Runs inside the caller's unit of work; throws CatalogError with the server's text.
qint64 copyToServer(const Catalog &catalog, const QString &table, const QStringList &columns, QSqlQuery &rows);
