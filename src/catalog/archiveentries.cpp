/*
 * Keeps the catalog's rows of archive entries, both for an update that goes through many archives
 * and for single lookups and edits. ZipEntryRows prepares its statements once and runs them again
 * for each archive: an update clears the found marks, reads the rows, then inserts, marks or
 * rewrites the entries it meets, and sweeps last. New rows wait in m_added, which its other
 * statements write out before they run, so they see the table complete. The free functions prepare
 * a query at each call and see just what is already in the table.
 */
#include "catalog/archiveentries.h"

#include "catalog/statements.h"

#include <QDate>
#include <QTime>
#include <QVariant>

using CatalogStatements::prepare;
using CatalogStatements::run;
using CatalogStatements::text;

namespace {

// Shared by ofArchive() and zipEntriesOf(). readEntriesOf() takes the columns by position, so a
// change of their order here has to be made there too.
const QString entriesOfArchive =
    QStringLiteral("SELECT ItemID, FileID, ItemFileName, ItemDate, ItemTime, ItemCompressed, ItemUncompressed, "
                   "ItemMethod, ItemComments, FoundOnUpdate, ItemCRC FROM ZipInfo WHERE FileID = ? ORDER BY ItemID");

// A CRC as the catalog holds it: the unsigned 32-bit value, or NULL.
QVariant crcValue(const std::optional<quint32> &crc)
{
    // Widened to 64 bits so that a CRC with its top bit set stays positive: 0xFFFFFFFF is bound as
    // 4294967295, not -1.
    return crc ? QVariant(qint64(*crc)) : QVariant(QMetaType::fromType<qint64>());
}

// Runs entriesOfArchive, prepared, for the archive and reads its rows.
QList<ZipEntryRecord> readEntriesOf(QSqlQuery &query, qint64 fileId)
{
    query.bindValue(0, fileId);
    CatalogStatements::execute(query);
    QList<ZipEntryRecord> rows;
    while (query.next()) {
        ZipEntryRecord row;
        row.ItemID = query.value(0).toLongLong();
        row.FileID = query.value(1).toLongLong();
        row.ItemFileName = query.value(2).toString();
        row.ItemDate = query.value(3).toString();
        row.ItemTime = query.value(4).toString();
        row.ItemCompressed = query.value(5).toLongLong();
        row.ItemUncompressed = query.value(6).toLongLong();
        row.ItemMethod = query.value(7).toString();
        row.ItemComments = query.value(8).toString();
        row.FoundOnUpdate = query.value(9).toBool();
        // NULL is told apart from 0, since 0 is a CRC that data can have.
        if (const QVariant crc = query.value(10); !crc.isNull()) {
            row.ItemCRC = quint32(crc.toLongLong());
        }
        rows.append(row);
    }
    // Ends the read while the query stays prepared, so the same statement can be bound and run for
    // the next archive.
    query.finish();
    return rows;
}

} // namespace

// The insert binds 8 values a row; the comment and the found mark are literals in the row's text.
// As a new row starts with FoundOnUpdate 1, a sweep after it leaves it in place.
ZipEntryRows::ZipEntryRows(Catalog &catalog)
    : m_markNotFound(prepare(catalog, QStringLiteral("UPDATE ZipInfo SET FoundOnUpdate = 0 WHERE FileID = ?")))
    , m_ofArchive(prepare(catalog, entriesOfArchive))
    , m_insert(catalog,
               QStringLiteral("INSERT INTO ZipInfo (FileID, ItemFileName, ItemDate, ItemTime, ItemCompressed, "
                              "ItemUncompressed, ItemMethod, ItemCRC, ItemComments, FoundOnUpdate) VALUES"),
               QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, '', 1)"), 8, QStringLiteral("ItemID"))
    , m_markFound(prepare(catalog, QStringLiteral("UPDATE ZipInfo SET FoundOnUpdate = 1 WHERE ItemID = ?")))
    , m_rewrite(prepare(catalog, QStringLiteral("UPDATE ZipInfo SET ItemCompressed = ?, ItemUncompressed = ?, "
                                                "ItemDate = ?, ItemTime = ?, ItemMethod = ?, ItemCRC = ?, "
                                                "FoundOnUpdate = 1 WHERE ItemID = ?")))
    , m_sweep(prepare(catalog, QStringLiteral("DELETE FROM ZipInfo WHERE FileID = ? AND FoundOnUpdate = 0")))
{}

void ZipEntryRows::markNotFound(qint64 fileId)
{
    // Rows still waiting would otherwise reach the table after this update, marked as found.
    flush();
    m_markNotFound.bindValue(0, fileId);
    CatalogStatements::execute(m_markNotFound);
}

QList<ZipEntryRecord> ZipEntryRows::ofArchive(qint64 fileId)
{
    flush();
    return readEntriesOf(m_ofArchive, fileId);
}

void ZipEntryRows::insert(const QList<ZipEntryRecord> &entries)
{
    m_added += entries;
    write(false);
}

void ZipEntryRows::flush()
{
    write(true);
}

// The size of itemIds is both the count of rows written so far and the index in m_added of the
// next one, which relies on run() adding an ID for each row. With 100 rows to a statement and 250
// kept, write(false) writes 200 and leaves 50; write(true) goes on until none is left.
void ZipEntryRows::write(bool all)
{
    // Must equal the number of placeholders in the row text given to m_insert.
    constexpr int columns = 8;
    QList<qint64> itemIds;
    while (itemIds.size() < m_added.size() && (all || m_added.size() - itemIds.size() >= m_insert.rowsAtOnce())) {
        CatalogStatements::RowStatement &insert = m_insert.next(m_added.size() - itemIds.size());
        for (qsizetype row = 0; row < m_insert.rows(); ++row) {
            const ZipEntryRecord &entry = m_added.at(itemIds.size() + row);
            // Placeholders are numbered through the whole statement: the third row's start at 16.
            const int first = int(row) * columns;
            insert.bind(first, entry.FileID);
            insert.bind(first + 1, entry.ItemFileName);
            insert.bind(first + 2, entry.ItemDate);
            insert.bind(first + 3, entry.ItemTime);
            insert.bind(first + 4, entry.ItemCompressed);
            insert.bind(first + 5, entry.ItemUncompressed);
            insert.bind(first + 6, entry.ItemMethod);
            insert.bind(first + 7, entry.ItemCRC ? std::optional<qint64>(*entry.ItemCRC) : std::nullopt);
        }
        m_insert.run(itemIds);
    }
    // Dropped just once, after the loop, because the indexes above count from the front of the
    // list as it was.
    m_added.remove(0, itemIds.size());
}

void ZipEntryRows::markFound(qint64 itemId)
{
    flush();
    m_markFound.bindValue(0, itemId);
    CatalogStatements::execute(m_markFound);
}

void ZipEntryRows::rewrite(const ZipEntryRecord &entry)
{
    flush();
    m_rewrite.bindValue(0, entry.ItemCompressed);
    m_rewrite.bindValue(1, entry.ItemUncompressed);
    m_rewrite.bindValue(2, text(entry.ItemDate));
    m_rewrite.bindValue(3, text(entry.ItemTime));
    m_rewrite.bindValue(4, text(entry.ItemMethod));
    m_rewrite.bindValue(5, crcValue(entry.ItemCRC));
    // The ItemID comes last, as its placeholder stands in the WHERE clause after the six columns
    // set.
    m_rewrite.bindValue(6, entry.ItemID);
    CatalogStatements::execute(m_rewrite);
}

void ZipEntryRows::sweep(qint64 fileId)
{
    // Deletes whatever still has the mark 0, so every entry met must have been inserted, marked or
    // rewritten by now.
    flush();
    m_sweep.bindValue(0, fileId);
    CatalogStatements::execute(m_sweep);
}

QList<ZipEntryRecord> zipEntriesOf(const Catalog &catalog, qint64 fileId)
{
    QSqlQuery query = prepare(catalog, entriesOfArchive);
    return readEntriesOf(query, fileId);
}

void setItemComment(Catalog &catalog, qint64 itemId, const QString &comment)
{
    run(catalog, QStringLiteral("UPDATE ZipInfo SET ItemComments = ? WHERE ItemID = ?"), {text(comment), itemId});
}

void deleteArchiveEntries(Catalog &catalog, qint64 fileId)
{
    run(catalog, QStringLiteral("DELETE FROM ZipInfo WHERE FileID = ?"), {fileId});
}

void deleteArchiveEntriesOfDisk(Catalog &catalog, qint64 diskId)
{
    // The archives are found through Files, so this has to run while the disk's rows there still
    // exist.
    run(catalog, QStringLiteral("DELETE FROM ZipInfo WHERE FileID IN (SELECT FileID FROM Files WHERE ID = ?)"),
        {diskId});
}

QString entryStamp(const QString &date, const QString &time, QChar separator)
{
    const QDate day = QDate::fromString(date, QStringLiteral("MM/dd/yy"));
    const QTime clock = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !clock.isValid()) {
        return {};
    }
    // Qt reads a two-digit year as 19yy: "03/07/05" comes out as 1905 and is moved to 2005, while
    // "03/07/98" stays 1998.
    return (day.year() < 1980 ? day.addYears(100) : day).toString(QStringLiteral("yyyy-MM-dd")) + separator +
           clock.toString(QStringLiteral("HH:mm:ss"));
}

qint64 countZipEntries(const Catalog &catalog)
{
    return CatalogStatements::number(catalog, QStringLiteral("SELECT count(*) FROM ZipInfo"));
}

qint64 countArchivesWithEntries(const Catalog &catalog)
{
    // Counts a file once however many entries it has, and leaves out entries whose FileID is no
    // longer in Files.
    return CatalogStatements::number(
        catalog, QStringLiteral("SELECT count(*) FROM Files WHERE FileID IN (SELECT FileID FROM ZipInfo)"));
}

QList<ZipEntryStamp> zipEntryStampsOfDisk(const Catalog &catalog, qint64 diskId)
{
    // Path and name are joined with nothing between, so FilePath has to end in its separator. The
    // inner join drops entries without a Files row.
    QSqlQuery query = prepare(catalog, QStringLiteral("SELECT z.ItemID, f.FilePath || f.FileName, z.ItemFileName, "
                                                      "z.ItemDate, z.ItemTime, z.ItemUncompressed FROM ZipInfo z "
                                                      "JOIN Files f ON f.FileID = z.FileID WHERE f.ID = ? "
                                                      "ORDER BY z.ItemID"));
    query.addBindValue(diskId);
    CatalogStatements::execute(query);
    QList<ZipEntryStamp> rows;
    while (query.next()) {
        // Filled by position: the columns selected must keep the order of the fields in
        // ZipEntryStamp.
        rows.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                     query.value(3).toString(), query.value(4).toString(), query.value(5).toLongLong()});
    }
    return rows;
}
