/*
 * Chooses the engine for a catalog path and supplies the one for catalog files. Catalog asks
 * forPath() once while it is constructed and sends what differs between file and server through
 * the object it gets. The file's engine keeps no state: it passes statements on unchanged, words
 * units of work as savepoints and reads indexes and counters from SQLite's own tables.
 */
#include "catalog/catalogengine.h"

#include "catalog/catalog.h"
#include "catalog/serverengine.h"
#include "catalog/statements.h"
#include "platform/nativename.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The catalog file: its statements are the tables' own, and a unit of work is a savepoint,
// which outside a transaction begins one.
class FileEngine final : public CatalogEngine
{
public:
    bool isServer() const override { return false; }
    QString statement(const QString &text) const override { return text; }
    bool stepsRows() const override { return true; }

    // Savepoints nest by themselves, so the outermost unit needs no wording of its own.
    QString openWork(const QString &name, bool) const override { return QStringLiteral("SAVEPOINT ") + name; }
    QString keepWork(const QString &name, bool) const override { return QStringLiteral("RELEASE ") + name; }
    QStringList undoWork(const QString &name, bool) const override
    {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then ends it, and
        // with the outermost one the transaction too.
        return {QStringLiteral("ROLLBACK TO ") + name, QStringLiteral("RELEASE ") + name};
    }

    QString lockRow() const override { return {}; }

    qint64 countIndexes(const Catalog &catalog, const QStringList &names) const override
    {
        // One mark for each name: two names give "IN (?, ?)", and a result of 2 means both indexes
        // are there.
        const QStringList marks(names.size(), QStringLiteral("?"));
        QSqlQuery present = CatalogStatements::prepare(
            catalog, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name IN (%1)")
                         .arg(marks.join(QStringLiteral(", "))));
        for (const QString &name : names) {
            present.addBindValue(name);
        }
        CatalogStatements::execute(present);
        return present.next() ? present.value(0).toLongLong() : 0;
    }

    QHash<QString, qint64> counters(const Catalog &catalog) const override
    {
        // SQLite keeps a row here only for AUTOINCREMENT tables that have had an insert, so a
        // table never filled can be absent from the result.
        QSqlQuery query = CatalogStatements::prepare(catalog, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        CatalogStatements::execute(query);
        QHash<QString, qint64> result;
        while (query.next()) {
            result.insert(query.value(0).toString(), query.value(1).toLongLong());
        }
        return result;
    }

    void setCounter(Catalog &catalog, const Schema::Table &table, qint64 value) const override
    {
        const QString name = QLatin1String(table.name);
        // The table's row may be absent, where an UPDATE would change nothing, and sqlite_sequence
        // has no unique key to stop a second one. Deleting first leaves exactly one row either
        // way.
        CatalogStatements::run(catalog, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {name});
        CatalogStatements::run(catalog, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                               {name, value});
    }

    void holdDisk(Catalog &, qint64) const override {}

    qint64 storageSize(const Catalog &catalog) const override { return nativeFileSize(catalog.path()); }
};

} // namespace

bool isServerCatalog(const QString &path)
{
    // The match is case-sensitive and looks at the text alone; any other path counts as a file,
    // whether or not it exists.
    return path.startsWith(QLatin1String("postgresql://")) || path.startsWith(QLatin1String("postgres://"));
}

std::unique_ptr<CatalogEngine> CatalogEngine::forPath(const QString &path)
{
    if (isServerCatalog(path)) {
        return makeServerEngine();
    }
    return std::make_unique<FileEngine>();
}
