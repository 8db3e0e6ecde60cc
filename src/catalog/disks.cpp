/*
 * Reads and writes the rows of the DISKS table, one per catalogued disk. addDisk() makes a row and
 * returns its ID, which the update functions then take to fill in or refresh single groups of
 * columns. Several of those updates carry the new values in their WHERE clause as well, so that an
 * unchanged row is left alone. An update for an ID without a row changes nothing and reports
 * nothing. deleteDisk() is the one function here that reaches beyond DISKS, and it does so in a
 * transaction.
 */
#include "catalog/disks.h"

#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogtransaction.h"
#include "catalog/files.h"
#include "catalog/nameorder.h"
#include "catalog/statements.h"

#include <QSqlQuery>
#include <QVariant>

using CatalogStatements::execute;
using CatalogStatements::run;
using CatalogStatements::text;

namespace {

// Gives fixed SQL text to append to the query, since a sort column cannot be bound as a value. ID
// ends each order, so disks that compare equal come in the same sequence every time.
QString diskOrderBy(DiskOrder order)
{
    switch (order) {
    case DiskOrder::Format:
        return QStringLiteral("Format COLLATE NOCASE, ID");
    case DiskOrder::Capacity:
        return QStringLiteral("Capacity COLLATE NOCASE, ID");
    case DiskOrder::SpaceAvailableDescending:
        return QStringLiteral("SpaceAvailable DESC, ID");
    case DiskOrder::DiskName:
        // Leaves the switch for the return below, which thereby also serves as the order for a
        // value that matches no case.
        break;
    }
    return QStringLiteral("DiskName COLLATE NOCASE, ID");
}

} // namespace

QList<DiskRecord> Catalog::disks(DiskOrder order) const
{
    // The columns are read by position below: 0 to 8 describe the disk, 9 to 16 its dump. A column
    // added in the middle shifts each one after it.
    QSqlQuery query = prepare(QStringLiteral("SELECT ID, DiskName, Format, Capacity, SpaceAvailable, Description, "
                                             "AllLevels, VolumeLabel, VolumeSerial, DumpContainer, DumpGeometry, "
                                             "SectorsGood, SectorsCrcError, SectorsMissing, SectorsDeleted, "
                                             "SectorsWeak, DumpComment FROM DISKS ORDER BY ") +
                              diskOrderBy(order));
    execute(query);
    QList<DiskRecord> result;
    while (query.next()) {
        const DumpQuality dump{query.value(9).toString(), query.value(10).toString(), query.value(11).toInt(),
                               query.value(12).toInt(),   query.value(13).toInt(),    query.value(14).toInt(),
                               query.value(15).toInt(),   query.value(16).toString()};
        result.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toString(), query.value(4).toLongLong(), query.value(5).toString(),
                       query.value(6).toBool(), query.value(7).toString(), query.value(8).toString(), dump});
    }
    // Names are sorted once more here, by sortByName() with the ID passed along; the other orders
    // stay as the engine returned them.
    if (order == DiskOrder::DiskName) {
        sortByName(
            result, [](const DiskRecord &disk) { return disk.DiskName; },
            [](const DiskRecord &disk) { return disk.ID; });
    }
    return result;
}

// The record's ID and dump are not written: the engine assigns the ID, which is returned, and
// setDumpQuality() records the dump.
qint64 Catalog::addDisk(const DiskRecord &disk)
{
    QSqlQuery query = prepare(QStringLiteral("INSERT INTO DISKS (DiskName, Format, Capacity, SpaceAvailable, "
                                             "Description, AllLevels, VolumeLabel, VolumeSerial) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(text(disk.DiskName));
    query.addBindValue(text(disk.Format));
    query.addBindValue(text(disk.Capacity));
    query.addBindValue(disk.SpaceAvailable);
    query.addBindValue(text(disk.Description));
    query.addBindValue(int(disk.AllLevels));
    query.addBindValue(text(disk.VolumeLabel));
    query.addBindValue(text(disk.VolumeSerial));
    execute(query);
    return query.lastInsertId().toLongLong();
}

// Overwrites whatever note the row holds, with an empty one too; offerDiskDescription() is the one
// that spares an existing note.
void Catalog::setDiskDescription(qint64 diskId, const QString &description)
{
    run(*this, QStringLiteral("UPDATE DISKS SET Description = ? WHERE ID = ?"), {text(description), diskId});
}

void setSpaceAvailable(Catalog &catalog, qint64 diskId, qint64 freeKB)
{
    // A row that keeps its values is not written: an update of an unchanged disk writes nothing.
    run(catalog, QStringLiteral("UPDATE DISKS SET SpaceAvailable = ? WHERE ID = ? AND SpaceAvailable <> ?"),
        {freeKB, diskId, freeKB});
}

bool walksAllLevels(const Catalog &catalog, qint64 diskId)
{
    QSqlQuery query = CatalogStatements::prepare(catalog, QStringLiteral("SELECT AllLevels FROM DISKS WHERE ID = ?"));
    query.addBindValue(diskId);
    execute(query);
    // next() is tested first, so for an unknown disk no value is read and the answer is false.
    return query.next() && query.value(0).toBool();
}

// One difference is enough to write both columns: with the same label and a new serial, the OR
// holds and the row is updated. Label and serial are therefore bound twice, around the ID.
void setVolumeIdentity(Catalog &catalog, qint64 diskId, const QString &label, const QString &serial)
{
    run(catalog,
        QStringLiteral("UPDATE DISKS SET VolumeLabel = ?, VolumeSerial = ? WHERE ID = ? AND (VolumeLabel <> ? OR "
                       "VolumeSerial <> ?)"),
        {text(label), text(serial), diskId, text(label), text(serial)});
}

void setDumpQuality(Catalog &catalog, qint64 diskId, const DumpQuality &dump)
{
    // This order has to match both column lists in the statement, as the same list serves the SET
    // and the comparison.
    const QVariantList values{text(dump.container), text(dump.geometry), dump.good, dump.crcErrors,
                              dump.missing,         dump.deleted,        dump.weak, text(dump.comment)};
    // A row that keeps its values is not written, as setSpaceAvailable() does.
    run(catalog,
        QStringLiteral("UPDATE DISKS SET DumpContainer = ?, DumpGeometry = ?, SectorsGood = ?, SectorsCrcError = ?, "
                       "SectorsMissing = ?, SectorsDeleted = ?, SectorsWeak = ?, DumpComment = ? WHERE ID = ? AND "
                       "(DumpContainer, DumpGeometry, SectorsGood, SectorsCrcError, SectorsMissing, SectorsDeleted, "
                       "SectorsWeak, DumpComment) <> (?, ?, ?, ?, ?, ?, ?, ?)"),
        values + QVariantList{diskId} + values);
}

// The exception of a failing step leaves the function before commit(), so the deletes are made
// lasting only when all of them succeeded.
void deleteDisk(Catalog &catalog, qint64 diskId)
{
    CatalogTransaction transaction(catalog);
    catalog.engine().holdDisk(catalog, diskId);
    deleteArchiveEntriesOfDisk(catalog, diskId);
    deleteFilesOfDisk(catalog, diskId);
    // Comes last, so that the rows that refer to the disk are gone before the disk itself.
    run(catalog, QStringLiteral("DELETE FROM DISKS WHERE ID = ?"), {diskId});
    transaction.commit();
}

qint64 countDisks(const Catalog &catalog)
{
    return CatalogStatements::number(catalog, QStringLiteral("SELECT count(*) FROM DISKS"));
}

// The test for an empty note is part of the UPDATE, so no separate read is needed and no other
// write can fall between test and change. A row whose note is "backup" does not match and keeps
// it.
void offerDiskDescription(Catalog &catalog, qint64 diskId, const QString &description)
{
    run(catalog, QStringLiteral("UPDATE DISKS SET Description = ? WHERE ID = ? AND Description = ''"),
        {text(description), diskId});
}
