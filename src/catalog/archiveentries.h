#pragma once

#include "catalog/records.h"
#include "catalog/statements.h"

#include <QList>
#include <QSqlQuery>

class Catalog;

// The statements of the ZipInfo table. Failures throw CatalogError.

// The ZipInfo rows of archives as the ZIP logger keeps them up to date: mark every row as not
// found, add or rewrite or mark the entries met, sweep the rows of the archive left unmarked. The
// rows added are kept, with those of the archives logged after, until as many are kept as one
// statement takes, another statement of these runs, or flush().
class ZipEntryRows final
{
    Q_DISABLE_COPY_MOVE(ZipEntryRows)

public:
    explicit ZipEntryRows(Catalog &catalog);

    // FoundOnUpdate := False for every row of the archive.
    void markNotFound(qint64 fileId);
    // The archive's rows in the order they were added.
    QList<ZipEntryRecord> ofArchive(qint64 fileId);
    // Adds the rows (ItemComments empty), in their order; they are given ItemIDs when written.
    void insert(const QList<ZipEntryRecord> &entries);
    // Writes the rows insert() keeps.
    void flush();
    void markFound(qint64 itemId);
    // Writes sizes, date, time, method and CRC and FoundOnUpdate := True; FileID, ItemFileName
    // and ItemComments stay.
    void rewrite(const ZipEntryRecord &entry);
    // Removes the archive's rows still marked not found.
    void sweep(qint64 fileId);

private:
    // Writes the whole statements of the rows kept, or all of them.
    void write(bool all);

    QSqlQuery m_markNotFound;
    QSqlQuery m_ofArchive;
    CatalogStatements::RowsInsert m_insert;
    QList<ZipEntryRecord> m_added;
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

// An entry's "mm/dd/yy" and "hh:nn:ss" as one stamp, "yyyy-MM-dd", then separator, then
// "HH:mm:ss"; archive dates start in 1980, so a two-digit year below 80 is of the 2000s. Nothing
// when the texts are not a date and a time. Read without the time zone: it is the text as kept.
QString entryStamp(const QString &date, const QString &time, QChar separator);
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
