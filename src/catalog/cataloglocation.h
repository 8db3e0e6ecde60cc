#pragma once

#include <QString>

#include <memory>

// Where the catalog is: [Paths] Database of the settings file names a catalog on a PostgreSQL
// server (postgresql://user@host:port/dbname, where folder and path are that URL) or a catalog
// file; without it, the file is in the folder that [Paths] DatabasePath of the settings file names
// (read through the path's bytes, as written), or in the program's own folder when it names none;
// the file is voldex.mdb in that folder. The program and the command line both find it so.
struct CatalogLocation
{
    QString folder;
    QString path;
};

CatalogLocation catalogLocation(const QString &settingsPath, const QString &programFolder);

class Catalog;

// Opens the catalog file at path, or makes an empty one when no file is there: whatever else is
// there is left alone. Throws CatalogError, with the engine's text, when the file is not a catalog
// or cannot be made.
std::unique_ptr<Catalog> openOrCreateCatalog(const QString &path);
