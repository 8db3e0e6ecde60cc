/*
 * Reads the schema's tables from one open catalog and writes their rows into another, then sets
 * the target's counters to match. copyCatalog opens both ends and chooses by the target's kind: a
 * server's database has to be empty, a file has to be new. copyInto holds one transaction on the
 * target around all tables and their counters, and copyRows moves one table within it.
 */
#include "catalog/catalogcopy.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/catalogtransaction.h"
#include "catalog/maintenance.h"
#include "catalog/schema.h"
#include "catalog/servercopy.h"
#include "catalog/statements.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace {

// Copies the table's rows in counter order, into a server through its COPY; returns the highest
// counter copied.
qint64 copyRows(const Catalog &from, Catalog &to, const Schema::Table &table)
{
    const QString name = QLatin1String(table.name);
    const QStringList allFields = table.allFields();
    const QString fields = allFields.join(QStringLiteral(", "));
    QSqlQuery read = CatalogStatements::prepare(
        from, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(fields, name, allFields.first()));
    CatalogStatements::execute(read);
    if (to.engine().isServer()) {
        return copyToServer(to, name, allFields, read);
    }
    QSqlQuery write = CatalogStatements::prepare(
        to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(name, fields, QStringList(allFields.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    // Stays 0 for an empty table, so the counter read from the source then decides alone.
    qint64 highest = 0;
    while (read.next()) {
        for (int field = 0; field < allFields.size(); ++field) {
            write.bindValue(field, read.value(field));
        }
        CatalogStatements::execute(write);
        highest = std::max(highest, read.value(0).toLongLong());
    }
    return highest;
}

qint64 rowsIn(const Catalog &catalog)
{
    qint64 rows = 0;
    for (const Schema::Table &table : Schema::tables()) {
        rows += CatalogStatements::number(catalog,
                                          QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table.name)));
    }
    return rows;
}

void copyInto(const Catalog &source, Catalog &target)
{
    const QHash<QString, qint64> counters = source.engine().counters(source);
    CatalogTransaction transaction(target);
    for (const Schema::Table &table : Schema::tables()) {
        const qint64 highest = copyRows(source, target, table);
        // The counter can be ahead of the rows: with 7 the highest ID left and 9 handed out before
        // its row was deleted, max(7, 9) makes the copy go on after 9.
        target.engine().setCounter(target, table, std::max(highest, counters.value(QLatin1String(table.name))));
    }
    transaction.commit();
}

} // namespace

void copyCatalog(const QString &from, const QString &to)
{
    const std::unique_ptr<Catalog> source = Catalog::open(from);
    if (isServerCatalog(to)) {
        const std::unique_ptr<Catalog> target = Catalog::open(to);
        if (rowsIn(*target) > 0) {
            throw CatalogError(
                QStringLiteral("The catalog %1 holds disks already: a catalog is copied into an empty one only.")
                    .arg(to));
        }
        copyInto(*source, *target);
        // The server plans its statements by what it knows of the tables' rows: all of them new.
        CatalogStatements::run(*target, QStringLiteral("ANALYZE"));
        return;
    }
    // Made outside the try: when a file already at this path is refused, the handler below must
    // not delete it.
    std::unique_ptr<Catalog> target = Catalog::create(to);
    try {
        copyInto(*source, *target);
    } catch (const CatalogError &) {
        // Closes the connection before its file is removed; copyInto's transaction has already
        // ended, while the catalog it refers to still existed.
        target.reset();
        Maintenance::removeFile(to);
        throw;
    }
}
