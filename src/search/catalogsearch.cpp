#include "catalogsearch.h"

#include "catalog.h"
#include "catalogerror.h"
#include "likepattern.h"
#include "statements.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

namespace {

QStringView textOf(sqlite3_value *value)
{
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(value));
    return text ? QStringView(text, sqlite3_value_bytes16(value) / 2) : QStringView();
}

// VoldexLike(pattern, text): 1 when the text matches the pattern, 0 otherwise and for NULL. The
// pattern is compiled once per statement and kept with it.
void voldexLike(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto *kept = static_cast<const LikePattern *>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<LikePattern> fresh;
    if (!kept) {
        fresh = std::make_unique<LikePattern>(textOf(values[0]));
        kept = fresh.get();
    }
    sqlite3_result_int(context, sqlite3_value_type(values[1]) != SQLITE_NULL && kept->matches(textOf(values[1])));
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
        sqlite3_create_function_v2(connection, "VoldexLike", 2, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, voldexLike, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        throw CatalogError(QString::fromUtf8(sqlite3_errstr(result)));
    }
}

const QString fileHits = QStringLiteral("SELECT Files.FileID, Files.FileName, DISKS.ID, DISKS.DiskName "
                                        "FROM Files JOIN DISKS ON DISKS.ID = Files.ID WHERE VoldexLike(?, Files.%1)");
const QString entryHits = QStringLiteral("SELECT ZipInfo.ItemID, ZipInfo.ItemFileName, Files.FileID, Files.FileName, "
                                         "Files.ID FROM ZipInfo JOIN Files ON Files.FileID = ZipInfo.FileID "
                                         "WHERE VoldexLike(?, ZipInfo.%1)");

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
    const QString pattern = CatalogStatements::text(likePatternOf(request));
    QList<SearchHit> hits;
    // Many hits share a disk or an archive: each container's name is read once and shared.
    QHash<qint64, QString> containers;
    const auto container = [&containers](const QSqlQuery &query, int idColumn, int nameColumn) {
        const qint64 id = query.value(idColumn).toLongLong();
        auto found = containers.constFind(id);
        if (found == containers.cend()) {
            found = containers.insert(id, query.value(nameColumn).toString());
        }
        return *found;
    };

    QSqlQuery files = CatalogStatements::prepare(
        catalog, fileHits.arg(byName ? QStringLiteral("FileName") : QStringLiteral("FileDesc")));
    files.addBindValue(pattern);
    CatalogStatements::execute(files);
    while (files.next()) {
        SearchHit hit;
        hit.kind = SearchHit::File;
        hit.fileId = files.value(0).toLongLong();
        hit.name = files.value(1).toString();
        hit.diskId = files.value(2).toLongLong();
        hit.container = container(files, 2, 3);
        hits.append(std::move(hit));
    }
    files.finish();

    containers.clear(); // from here on the keys are archives
    QSqlQuery entries = CatalogStatements::prepare(
        catalog, entryHits.arg(byName ? QStringLiteral("ItemFileName") : QStringLiteral("ItemComments")));
    entries.addBindValue(pattern);
    CatalogStatements::execute(entries);
    while (entries.next()) {
        SearchHit hit;
        hit.kind = SearchHit::ZipEntry;
        hit.itemId = entries.value(0).toLongLong();
        hit.name = entries.value(1).toString();
        hit.fileId = entries.value(2).toLongLong();
        hit.container = container(entries, 2, 3);
        hit.diskId = entries.value(4).toLongLong();
        hits.append(std::move(hit));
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
