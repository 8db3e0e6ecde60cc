#pragma once

#include "catalog/schema.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class Catalog;

// Whether a catalog's path names a database on a PostgreSQL server (postgresql://user@host:port/db)
// rather than a catalog file.
bool isServerCatalog(const QString &path);

// What differs between the two engines a catalog can live on: the catalog file of the embedded
// engine, or a database on a PostgreSQL server. The statements of the tables are written once, in
// the file engine's words; the few it words otherwise (AUTOINCREMENT, COLLATE NOCASE, INTEGER of
// 64 bits) the server's engine rewrites in statement(). The rest of what differs is asked here.
class CatalogEngine
{
public:
    virtual ~CatalogEngine() = default;

    // The engine of a catalog path: the server's for a postgresql:// URL, the file's otherwise.
    static std::unique_ptr<CatalogEngine> forPath(const QString &path);

    virtual bool isServer() const = 0;
    // A statement of the tables as this engine words it.
    virtual QString statement(const QString &text) const = 0;
    // Whether a query reads its rows as they are stepped to. The server's driver can only step one
    // query at a time on a connection, so there every query is read whole when it runs.
    virtual bool stepsRows() const = 0;

    // The statements that open, keep and undo one unit of work (see CatalogTransaction); the
    // outermost is the one no other unit holds.
    virtual QString openWork(const QString &name, bool outermost) const = 0;
    virtual QString keepWork(const QString &name, bool outermost) const = 0;
    virtual QStringList undoWork(const QString &name, bool outermost) const = 0;

    // What a query adds to hold the rows it reads until its unit of work ends. The file engine's
    // write lock holds the whole file, so there it adds nothing.
    virtual QString lockRow() const = 0;

    // How many of these indexes the catalog has.
    virtual qint64 countIndexes(const Catalog &catalog, const QStringList &names) const = 0;
    // The highest counter each table has handed out, by table name.
    virtual QHash<QString, qint64> counters(const Catalog &catalog) const = 0;
    // The table's counter goes on after value.
    virtual void setCounter(Catalog &catalog, const Schema::Table &table, qint64 value) const = 0;
    // Keeps anyone else from changing the disk until the unit of work open now ends; throws
    // CatalogError, saying who holds it, when someone else does. The file engine lets one
    // program write at a time, so there the unit of work alone holds it.
    virtual void holdDisk(Catalog &catalog, qint64 diskId) const = 0;
    // The bytes the catalog takes where it is kept.
    virtual qint64 storageSize(const Catalog &catalog) const = 0;
};
