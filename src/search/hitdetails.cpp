#include "search/hitdetails.h"

#include "catalog/catalog.h"
#include "catalog/statements.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The engine takes a bounded number of parameters in one statement.
constexpr qsizetype idsPerStatement = 500;

// An entry's "mm/dd/yy" and "hh:nn:ss"; archive dates start in 1980, so a two-digit year below
// 80 is of the 2000s. Nothing when the texts are not a date and a time.
QDateTime entryDate(const QString &date, const QString &time)
{
    QDate day = QDate::fromString(date, QStringLiteral("MM/dd/yy"));
    const QTime clock = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !clock.isValid()) {
        return {};
    }
    return QDateTime(day.year() < 1980 ? day.addYears(100) : day, clock);
}

// The entries with these ItemIDs, with their archive's folder and their disk's name.
QHash<qint64, HitDetails> entryDetails(const Catalog &catalog, const QList<qint64> &itemIds)
{
    QHash<qint64, HitDetails> found;
    for (qsizetype first = 0; first < itemIds.size(); first += idsPerStatement) {
        const QList<qint64> part = itemIds.mid(first, idsPerStatement);
        QSqlQuery query = CatalogStatements::prepare(
            catalog, QStringLiteral("SELECT z.ItemID, f.FilePath, z.ItemUncompressed, z.ItemDate, z.ItemTime, "
                                    "d.DiskName FROM ZipInfo z JOIN Files f ON f.FileID = z.FileID "
                                    "JOIN DISKS d ON d.ID = f.ID WHERE z.ItemID IN (") +
                         QStringList(part.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'));
        for (const qint64 id : part) {
            query.addBindValue(id);
        }
        CatalogStatements::execute(query);
        while (query.next()) {
            found.insert(query.value(0).toLongLong(), {query.value(1).toString(), query.value(2).toLongLong(),
                                                       entryDate(query.value(3).toString(), query.value(4).toString()),
                                                       query.value(5).toString(), true});
        }
    }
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
    QHash<qint64, FileRecord> files;
    for (FileRecord &file : catalog.filesWithIds(fileIds)) {
        files.insert(file.FileID, std::move(file));
    }
    const QHash<qint64, HitDetails> entries = entryDetails(catalog, itemIds);

    QList<HitDetails> details;
    details.reserve(numbers.size());
    for (const quint32 number : numbers) {
        const SearchHit hit = hits.at(number);
        if (hit.kind == SearchHit::ZipEntry) {
            details.append(entries.value(hit.itemId));
            continue;
        }
        const auto file = files.constFind(hit.fileId);
        // A file moved to another disk since is no longer this hit.
        if (file == files.constEnd() || file->ID != hit.diskId) {
            details.append(HitDetails());
            continue;
        }
        details.append(HitDetails{file->FilePath, file->FileSize, file->TimeStamp, hit.container, true});
    }
    return details;
}
