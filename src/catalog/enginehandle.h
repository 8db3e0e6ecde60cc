#pragma once

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

// The engine's own handle of a catalog file's connection, for the reads that go straight to it
// (the search's pattern match, the duplicates' pass over the indexes) and the writes that bind
// their values on it (the walk's new rows); a server's catalog has none.
inline sqlite3 *engineOf(const Catalog &catalog)
{
    const QVariant handle = catalog.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        throw CatalogError(QStringLiteral("The catalog engine cannot be read directly"));
    }
    return *static_cast<sqlite3 *const *>(handle.constData());
}
