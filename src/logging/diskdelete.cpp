/*
 * Builds the question asked before a disk is deleted, and wraps deleteDisk so that a CatalogError
 * becomes a shown message and a false result instead of reaching the caller.
 */
#include "logging/diskdelete.h"

#include "catalog/catalogerror.h"
#include "catalog/disks.h"
#include "platform/messagebox.h"

QString deleteDiskQuestion(const QString &diskName)
{
    return QStringLiteral("This will permanently delete all info\nrelated to the \"") + diskName +
           QStringLiteral("\" disk.\n\nClick OK to continue or Cancel to abort\nthe operation.");
}

bool removeDiskFromCatalog(Catalog &catalog, MessageBox &messages, qint64 diskId)
{
    try {
        deleteDisk(catalog, diskId);
    } catch (const CatalogError &failure) {
        showFailure(messages, failure.text());
        return false;
    }
    return true;
}
