/*
 * Finds the one disk a user's text means, trying it as an ID first and then as an exact,
 * case-sensitive name; otherwise the result holds no disk but a message.
 */
#include "cli/diskchoice.h"

#include "catalog/catalog.h"

#include <QStringList>

DiskChoice chooseDisk(const Catalog &catalog, const QString &idOrName)
{
    const QList<DiskRecord> disks = catalog.disks(DiskOrder::DiskName);
    bool isNumber = false;
    const qint64 id = idOrName.toLongLong(&isNumber);
    // A number that matches no ID still goes on to the names: "1999" finds a disk of that name
    // unless some disk has ID 1999.
    if (isNumber) {
        for (const DiskRecord &disk : disks) {
            if (disk.ID == id) {
                return {disk, {}};
            }
        }
    }
    QList<DiskRecord> named;
    for (const DiskRecord &disk : disks) {
        if (disk.DiskName == idOrName) {
            named.append(disk);
        }
    }
    if (named.size() == 1) {
        return {named.first(), {}};
    }
    if (named.isEmpty()) {
        return {std::nullopt, QStringLiteral("No disk \"%1\" is in the catalog.").arg(idOrName)};
    }
    QStringList ids;
    for (const DiskRecord &disk : named) {
        ids.append(QString::number(disk.ID));
    }
    // The name and IDs go in with one arg() call, so a "%3" inside the name stays as it is.
    return {std::nullopt, QStringLiteral("%1 disks are named \"%2\" (IDs %3); give the ID of the one you mean.")
                              .arg(named.size())
                              .arg(idOrName, ids.join(QStringLiteral(", ")))};
}
