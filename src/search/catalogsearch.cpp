#include "search/catalogsearch.h"

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "catalog/statements.h"
#include "search/likepattern.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <memory>
#include <span>

namespace {

// VoldexLike(pattern, text): 1 when the text matches the pattern, 0 otherwise and for NULL. The
// pattern is compiled once per statement and kept with it; the text is read as the engine holds
// it, in UTF-8, so nothing is converted row by row.
void voldexLike(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto *kept = static_cast<const LikePattern *>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<LikePattern> fresh;
    if (!kept) {
        const auto *pattern = static_cast<const char16_t *>(sqlite3_value_text16(values[0]));
        fresh = std::make_unique<LikePattern>(pattern ? QStringView(pattern, sqlite3_value_bytes16(values[0]) / 2)
                                                      : QStringView());
        kept = fresh.get();
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(values[1]));
    sqlite3_result_int(context, text && kept->matchesUtf8(QByteArrayView(text, sqlite3_value_bytes(values[1]))));
    if (fresh) {
        // The engine may drop what it keeps at once, so nothing uses the pattern after this.
        sqlite3_set_auxdata(context, 0, fresh.release(),
                            [](void *pattern) { delete static_cast<LikePattern *>(pattern); });
    }
}

// The function lives with the connection; defining it again replaces it.
void defineLike(const Catalog &catalog)
{
    const QVariant handle = catalog.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        throw CatalogError(QStringLiteral("The catalog engine cannot match search patterns"));
    }
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    const int result =
        sqlite3_create_function_v2(connection, "VoldexLike", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, voldexLike, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        throw CatalogError(QString::fromUtf8(sqlite3_errstr(result)));
    }
}

// The hits' own columns only; the names of disks and archives, shared by many hits, are read once
// each (the engine's rows reach the program one value at a time, and text costs most).
const QString fileHits = QStringLiteral("SELECT Files.FileID, Files.FileName, Files.ID FROM Files "
                                        "JOIN DISKS ON DISKS.ID = Files.ID WHERE VoldexLike(?, Files.%1)");
const QString entryHits = QStringLiteral("SELECT ZipInfo.ItemID, ZipInfo.ItemFileName, Files.FileID, Files.ID "
                                         "FROM ZipInfo JOIN Files ON Files.FileID = ZipInfo.FileID "
                                         "WHERE VoldexLike(?, ZipInfo.%1)");

QHash<qint64, QString> diskNames(const Catalog &catalog)
{
    QSqlQuery query = CatalogStatements::prepare(catalog, QStringLiteral("SELECT ID, DiskName FROM DISKS"));
    CatalogStatements::execute(query);
    QHash<qint64, QString> names;
    while (query.next()) {
        names.insert(query.value(0).toLongLong(), query.value(1).toString());
    }
    return names;
}

QHash<qint64, QString> archiveNames(const Catalog &catalog, std::span<const SearchHit> entryHits)
{
    QList<qint64> archives;
    QHash<qint64, QString> names;
    for (const SearchHit &hit : entryHits) {
        if (!names.contains(hit.fileId)) {
            names.insert(hit.fileId, QString());
            archives.append(hit.fileId);
        }
    }
    for (const FileRecord &archive : catalog.filesWithIds(archives)) {
        names.insert(archive.FileID, archive.FileName);
    }
    return names;
}

QSqlQuery hitQuery(const Catalog &catalog, const QString &statement, const QString &column,
                   const SearchRequest &request)
{
    QSqlQuery query = CatalogStatements::prepare(catalog, statement.arg(column));
    query.addBindValue(CatalogStatements::text(likePatternOf(request)));
    CatalogStatements::execute(query);
    return query;
}

} // namespace

QString likePatternOf(const SearchRequest &request)
{
    if (request.field == SearchField::Name) {
        return request.text;
    }
    return QLatin1Char('*') + request.text + QLatin1Char('*');
}

QList<SearchHit> findHits(const Catalog &catalog, const SearchRequest &request)
{
    defineLike(catalog);
    const bool byName = request.field == SearchField::Name;
    QList<SearchHit> hits;

    QSqlQuery files =
        hitQuery(catalog, fileHits, byName ? QStringLiteral("FileName") : QStringLiteral("FileDesc"), request);
    const QHash<qint64, QString> disks = diskNames(catalog);
    while (files.next()) {
        SearchHit hit;
        hit.kind = SearchHit::File;
        hit.fileId = files.value(0).toLongLong();
        hit.name = files.value(1).toString();
        hit.diskId = files.value(2).toLongLong();
        hit.container = disks.value(hit.diskId);
        hits.append(std::move(hit));
    }
    files.finish();
    const qsizetype fileHitCount = hits.size();

    QSqlQuery entries =
        hitQuery(catalog, entryHits, byName ? QStringLiteral("ItemFileName") : QStringLiteral("ItemComments"), request);
    while (entries.next()) {
        SearchHit hit;
        hit.kind = SearchHit::ZipEntry;
        hit.itemId = entries.value(0).toLongLong();
        hit.name = entries.value(1).toString();
        hit.fileId = entries.value(2).toLongLong();
        hit.diskId = entries.value(3).toLongLong();
        hits.append(std::move(hit));
    }
    entries.finish();
    const QHash<qint64, QString> archives = archiveNames(catalog, std::span(hits.cbegin() + fileHitCount, hits.cend()));
    for (auto hit = hits.begin() + fileHitCount; hit != hits.end(); ++hit) {
        hit->container = archives.value(hit->fileId);
    }
    return hits;
}

bool hitExists(const Catalog &catalog, const SearchHit &hit)
{
    QSqlQuery query = CatalogStatements::prepare(
        catalog, hit.kind == SearchHit::File
                     ? QStringLiteral("SELECT 1 FROM Files JOIN DISKS ON DISKS.ID = Files.ID "
                                      "WHERE Files.FileID = ? AND DISKS.ID = ?")
                     : QStringLiteral("SELECT 1 FROM ZipInfo JOIN Files ON Files.FileID = ZipInfo.FileID "
                                      "JOIN DISKS ON DISKS.ID = Files.ID "
                                      "WHERE ZipInfo.ItemID = ? AND Files.FileID = ? AND DISKS.ID = ?"));
    if (hit.kind == SearchHit::ZipEntry) {
        query.addBindValue(hit.itemId);
    }
    query.addBindValue(hit.fileId);
    query.addBindValue(hit.diskId);
    CatalogStatements::execute(query);
    return query.next();
}
