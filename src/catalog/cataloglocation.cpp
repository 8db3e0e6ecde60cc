/*
 * Works out from the settings file which catalog to use, then opens or creates it. The first
 * setting that is not empty decides: Database, then DatabasePath, then the program's folder.
 */
#include "catalog/cataloglocation.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "platform/nativename.h"
#include "platform/privateprofile.h"

CatalogLocation catalogLocation(const QString &settingsPath, const QString &programFolder)
{
    const QString database =
        PrivateProfile::readPath(settingsPath, QStringLiteral("Paths"), QStringLiteral("Database"));
    if (isServerCatalog(database)) {
        return {database, database};
    }
    if (!database.isEmpty()) {
        const qsizetype slash = database.lastIndexOf(QLatin1Char('/'));
        // "/home/a/v.mdb" gives the folder "/home/a"; "/v.mdb" (slash at 0) and "v.mdb" (no slash,
        // -1) both give "/".
        return {slash > 0 ? database.first(slash) : QStringLiteral("/"), database};
    }
    const QString databasePath =
        PrivateProfile::readPath(settingsPath, QStringLiteral("Paths"), QStringLiteral("DatabasePath"));
    const QString folder = databasePath.isEmpty() ? programFolder : databasePath;
    return {folder, folder + QStringLiteral("/voldex.mdb")};
}

std::unique_ptr<Catalog> openOrCreateCatalog(const QString &path)
{
    // A server's catalog is made on first use by its opening.
    return isServerCatalog(path) || nativePathExists(path) ? Catalog::open(path) : Catalog::create(path);
}
