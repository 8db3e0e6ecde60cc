#pragma once

#include "catalog/records.h"
#include "catalog/statements.h"

#include <QList>
#include <QSqlQuery>

class Catalog;

// The statements of the ZipInfo table. Failures throw CatalogError.

// The ZipInfo rows of one archive as the ZIP logger keeps them up to date: mark every row as not
// found, add or rewrite or mark the entries met, sweep the rows of the archive left unmarked.
class ZipEntryRows final
{
    Q_DISABLE_COPY_MOVE(ZipEntryRows)

public:
    explicit ZipEntryRows(Catalog &catalog);

    // FoundOnUpdate := False for every row of the archive.
    void markNotFound(qint64 fileId);
    // The archive's rows in the order they were added.
    QList<ZipEntryRecord> ofArchive(qint64 fileId);
    // Adds the row (ItemComments empty) and returns its ItemID.
    qint64 insert(const ZipEntryRecord &entry);
    void markFound(qint64 itemId);
    // Writes sizes, date, time, method and CRC and FoundOnUpdate := True; FileID, ItemFileName
    // and ItemComments stay.
    void rewrite(const ZipEntryRecord &entry);
    // Removes the archive's rows still marked not found.
    void sweep(qint64 fileId);

private:
    QSqlQuery m_markNotFound;
    QSqlQuery m_ofArchive;
    CatalogStatements::RowStatement m_insert;
    QSqlQuery m_markFound;
    QSqlQuery m_rewrite;
    QSqlQuery m_sweep;
};

// The entries of one archive in the order they were logged.
QList<ZipEntryRecord> zipEntriesOf(const Catalog &catalog, qint64 fileId);
// Writes the user's comment of one entry.
void setItemComment(Catalog &catalog, qint64 itemId, const QString &comment);
// Removes every ZipInfo row of the archive.
void deleteArchiveEntries(Catalog &catalog, qint64 fileId);
// Removes the ZipInfo rows of the disk's Files rows, the first step of deleteDisk(). Rows that
// belong to no Files row stay.
void deleteArchiveEntriesOfDisk(Catalog &catalog, qint64 diskId);

// Every entry, also those whose archive row an update has swept away.
qint64 countZipEntries(const Catalog &catalog);
// How many of the catalog's files hold logged entries.
qint64 countArchivesWithEntries(const Catalog &catalog);

// What an update's report compares of a disk's archive entries: each entry of the disk's
// archives with its archive's catalog path ("A:\GAMES\DOOM.ZIP"), in the order they were logged.
struct ZipEntryStamp
{
    qint64 ItemID = 0;
    QString ArchivePath;
    QString ItemFileName;
    QString ItemDate;
    QString ItemTime;
    qint64 ItemUncompressed = 0;
};
QList<ZipEntryStamp> zipEntryStampsOfDisk(const Catalog &catalog, qint64 diskId);
