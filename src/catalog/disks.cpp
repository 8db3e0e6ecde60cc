#include "catalog/disks.h"

#include "catalog/catalogtransaction.h"
#include "catalog/statements.h"

using CatalogStatements::run;
using CatalogStatements::text;

void markFilesNotFound(Catalog &catalog, qint64 diskId)
{
    run(catalog, QStringLiteral("UPDATE Files SET FoundOnUpdate = 0 WHERE ID = ?"), {diskId});
}

void markFilesKept(Catalog &catalog, qint64 diskId, const QString &filePath, const QString &fileName)
{
    if (fileName.isEmpty()) {
        run(catalog, QStringLiteral("UPDATE Files SET FoundOnUpdate = 1 WHERE ID = ? AND FilePath = ?"),
            {diskId, text(filePath)});
    } else {
        run(catalog,
            QStringLiteral("UPDATE Files SET FoundOnUpdate = 1 WHERE ID = ? AND FilePath = ? AND FileName = ?"),
            {diskId, text(filePath), text(fileName)});
    }
}

void sweepFilesNotFound(Catalog &catalog, qint64 diskId)
{
    run(catalog, QStringLiteral("DELETE FROM Files WHERE ID = ? AND FoundOnUpdate = 0"), {diskId});
}

void setSpaceAvailable(Catalog &catalog, qint64 diskId, qint64 freeKB)
{
    run(catalog, QStringLiteral("UPDATE DISKS SET SpaceAvailable = ? WHERE ID = ?"), {freeKB, diskId});
}

void deleteDisk(Catalog &catalog, qint64 diskId)
{
    CatalogTransaction transaction(catalog);
    run(catalog, QStringLiteral("DELETE FROM ZipInfo WHERE FileID IN (SELECT FileID FROM Files WHERE ID = ?)"),
        {diskId});
    run(catalog, QStringLiteral("DELETE FROM Files WHERE ID = ?"), {diskId});
    run(catalog, QStringLiteral("DELETE FROM DISKS WHERE ID = ?"), {diskId});
    transaction.commit();
}
