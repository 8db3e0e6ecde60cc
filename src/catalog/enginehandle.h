#pragma once

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"

#include <QByteArray>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

// The engine's own handle of a catalog file's connection, for the reads that go straight to it
// (the search's rows, the duplicates' pass over the indexes) and the writes that bind their values
// on it (the walk's new rows); a server's catalog has none.
inline sqlite3 *engineOf(const Catalog &catalog)
{
    const QVariant handle = catalog.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        throw CatalogError(QStringLiteral("The catalog engine cannot be read directly"));
    }
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// A read-only connection of its own to a catalog file, for a thread that reads beside the
// catalog's connection (a connection serves one thread). It waits for a writer as long as the
// catalog's connection does, and reads through the engine's cache, never a mapping of the file: a
// page that cannot be read is then an error reported, not the end of the program.
class SideConnection final
{
    Q_DISABLE_COPY_MOVE(SideConnection)

public:
    // Where a side connection finds the catalog: read on the catalog's connection, in its thread.
    struct Place
    {
        QByteArray file; // empty for a catalog without a file
        int busyTimeout = 0;

        static Place of(sqlite3 *catalogEngine);
    };

    // Throws CatalogError when the file cannot be opened.
    explicit SideConnection(const Place &place);
    ~SideConnection() { sqlite3_close_v2(m_handle); }

    sqlite3 *handle() const { return m_handle; }

private:
    sqlite3 *m_handle = nullptr;
};
