#include "catalog/cataloglocation.h"

#include "catalog/catalog.h"
#include "platform/nativename.h"
#include "platform/privateprofile.h"

CatalogLocation catalogLocation(const QString &settingsPath, const QString &programFolder)
{
    const QString databasePath =
        PrivateProfile::readPath(settingsPath, QStringLiteral("Paths"), QStringLiteral("DatabasePath"));
    const QString folder = databasePath.isEmpty() ? programFolder : databasePath;
    return {folder, folder + QStringLiteral("/voldex.mdb")};
}

std::unique_ptr<Catalog> openOrCreateCatalog(const QString &path)
{
    return nativePathExists(path) ? Catalog::open(path) : Catalog::create(path);
}
