/*
 * Reads the folder, size, stamp and disk name of chosen hits in bulk. readHitDetails() sorts the
 * hit numbers into file and entry IDs, has each kind read into a hash by ID, then walks the
 * numbers again to put the details in the order asked for. Both reads go through readByIds(),
 * which splits the IDs over several statements.
 */
#include "search/hitdetails.h"

#include "catalog/archiveentries.h"

#include "catalog/statements.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The engine takes a bounded number of parameters in one statement.
constexpr qsizetype idsPerStatement = 500;

const QString stampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The statement's rows for these IDs, a few hundred at a time: select ends "WHERE ... IN (".
template <typename Row>
void readByIds(const Catalog &catalog, const QString &select, const QList<qint64> &ids, const Row &row)
{
    // With 1200 IDs this runs three statements, of 500, 500 and 200 parameters; with none it runs
    // no statement, so the SQL never ends in an empty list.
    for (qsizetype first = 0; first < ids.size(); first += idsPerStatement) {
        const QList<qint64> part = ids.mid(first, idsPerStatement);
        QSqlQuery query = CatalogStatements::prepare(
            catalog, select + QStringList(part.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'));
        for (const qint64 id : part) {
            query.addBindValue(id);
        }
        CatalogStatements::execute(query);
        while (query.next()) {
            row(query);
        }
    }
}

// The entries with these ItemIDs, with their archive's folder and their disk's name.
QHash<qint64, HitDetails> entryDetails(const Catalog &catalog, const QList<qint64> &itemIds)
{
    // The joins are inner ones: an entry whose archive or disk row is gone is missing from the
    // result, just as one whose own row is gone.
    QHash<qint64, HitDetails> found;
    readByIds(catalog,
              QStringLiteral("SELECT z.ItemID, f.FilePath, z.ItemUncompressed, z.ItemDate, z.ItemTime, d.DiskName "
                             "FROM ZipInfo z JOIN Files f ON f.FileID = z.FileID JOIN DISKS d ON d.ID = f.ID "
                             "WHERE z.ItemID IN ("),
              itemIds, [&found](const QSqlQuery &query) {
                  found.insert(query.value(0).toLongLong(),
                               {query.value(1).toString(), query.value(2).toLongLong(),
                                entryStamp(query.value(3).toString(), query.value(4).toString(), QLatin1Char(' ')),
                                query.value(5).toString(), true});
              });
    return found;
}

// A file's details and the disk it is on.
struct FileDetails
{
    // Kept beside the details so that readHitDetails() can compare it with the disk the hit was
    // found on.
    qint64 diskId;
    HitDetails details;
};

QHash<qint64, FileDetails> fileDetails(const Catalog &catalog, const QList<qint64> &fileIds)
{
    QHash<qint64, FileDetails> found;
    readByIds(catalog, QStringLiteral("SELECT FileID, ID, FilePath, FileSize, TimeStamp FROM Files WHERE FileID IN ("),
              fileIds, [&found](const QSqlQuery &query) {
                  // The disk's name is left empty here, as the query does not join DISKS;
                  // readHitDetails() fills it in from the hit.
                  found.insert(query.value(0).toLongLong(), {query.value(1).toLongLong(),
                                                             {query.value(2).toString(), query.value(3).toLongLong(),
                                                              query.value(4).toString(), QString(), true}});
              });
    return found;
}

} // namespace

QList<HitDetails> readHitDetails(const Catalog &catalog, const SearchHits &hits, std::span<const quint32> numbers)
{
    QList<qint64> fileIds;
    QList<qint64> itemIds;
    for (const quint32 number : numbers) {
        const SearchHit hit = hits.at(number);
        (hit.kind == SearchHit::File ? fileIds : itemIds).append(hit.kind == SearchHit::File ? hit.fileId : hit.itemId);
    }
    const QHash<qint64, FileDetails> files = fileDetails(catalog, fileIds);
    const QHash<qint64, HitDetails> entries = entryDetails(catalog, itemIds);

    QList<HitDetails> details;
    details.reserve(numbers.size());
    for (const quint32 number : numbers) {
        const SearchHit hit = hits.at(number);
        if (hit.kind == SearchHit::ZipEntry) {
            // For an ID that was not read, value() gives a default HitDetails, whose found is
            // false.
            details.append(entries.value(hit.itemId));
            continue;
        }
        const auto file = files.constFind(hit.fileId);
        // A file moved to another disk since is no longer this hit.
        if (file == files.constEnd() || file->diskId != hit.diskId) {
            // A blank keeps the list in step with numbers: the details at position i belong to
            // numbers[i].
            details.append(HitDetails());
            continue;
        }
        HitDetails found = file->details;
        found.disk = hit.container;
        details.append(std::move(found));
    }
    return details;
}

QDateTime HitDetails::date() const
{
    // An empty stamp, or one not in this format, gives an invalid QDateTime.
    return QDateTime::fromString(stamp, stampFormat);
}
