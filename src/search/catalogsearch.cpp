/*
 * Turns a search request into hits. The constructor picks the name or note columns and a row
 * source to suit the engine; read() then steps that source, resolves where each row lies and
 * appends it. What lasts between calls is in Statements: a flag for each kind of row that is used
 * up, and the caches of containers. findHits() runs a reader to its end, while hitExists() asks
 * the catalog itself about one hit found earlier.
 */
#include "search/catalogsearch.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/searchindex.h"
#include "catalog/statements.h"
#include "search/hitparts.h"
#include "search/serverhits.h"

#include <QHash>
#include <QSqlQuery>

#include <optional>

namespace {

// Where the hits of one disk or one archive lie: their container's number in the hits, or none
// when the disk or the archive's row is gone (its rows are then no hits).
struct Place
{
    qsizetype container = -1;
    qint64 diskId = 0;
};

} // namespace

struct HitReader::Statements
{
    std::unique_ptr<HitSource> source;
    bool filesDone = false;
    bool entriesDone = false;
    QHash<qint64, Place> disks;    // by disk ID
    QHash<qint64, Place> archives; // by the archive's FileID
};

QString likePatternOf(const SearchRequest &request)
{
    if (request.field == SearchField::Name) {
        return request.text;
    }
    return QLatin1Char('*') + request.text + QLatin1Char('*');
}

HitReader::HitReader(const Catalog &catalog, const SearchRequest &request, SearchMethod method)
    : m_statements(std::make_unique<Statements>())
{
    const QString pattern = likePatternOf(request);
    const bool byName = request.field == SearchField::Name;
    const SearchIndex::Part &fileColumn = byName ? SearchIndex::fileNames() : SearchIndex::fileNotes();
    const SearchIndex::Part &entryColumn = byName ? SearchIndex::entryNames() : SearchIndex::entryNotes();
    m_statements->source = catalog.engine().isServer()
                               ? serverHits(catalog, fileColumn, entryColumn, pattern)
                               : fileHits(catalog, fileColumn, entryColumn, pattern, byName, method);
}

HitReader::~HitReader() = default;

bool HitReader::done() const
{
    return m_statements->filesDone && m_statements->entriesDone;
}

bool HitReader::read(SearchHits &hits, qsizetype most)
{
    Statements &s = *m_statements;
    for (qsizetype count = 0; count < most && !done();) {
        const SearchHit::Kind kind = s.filesDone ? SearchHit::ZipEntry : SearchHit::File;
        const bool file = kind == SearchHit::File;
        // A failed step only marks this kind as used up: after the files the loop turns to the
        // entries, and after the entries done() ends it.
        if (!s.source->step(kind)) {
            (file ? s.filesDone : s.entriesDone) = true;
            continue;
        }
        QHash<qint64, Place> &known = file ? s.disks : s.archives;
        // Column 2 is what holds the row: a file's disk ID or an entry's archive FileID. The same
        // number can occur as both, so each kind has its own cache.
        const qint64 key = s.source->integer(kind, 2);
        auto place = known.find(key);
        if (place == known.end()) {
            Place found;
            if (const std::optional<std::pair<qint64, QString>> where = s.source->place(kind, key)) {
                found = {hits.addContainer(where->second), where->first};
            }
            // A holder that was not found is kept too, with container -1, so its further rows are
            // skipped without another lookup and without counting towards most.
            place = known.insert(key, found);
        }
        if (place->container < 0) {
            continue;
        }
        const qint64 identity = s.source->integer(kind, 0);
        hits.append(kind, s.source->text(kind, 1), place->container, place->diskId, file ? identity : key,
                    file ? 0 : identity);
        ++count;
    }
    // True says only that the end has not been met: with two hits in all and most 2, the first
    // call returns true, the next adds nothing and returns false.
    return !done();
}

SearchHits findHits(const Catalog &catalog, const SearchRequest &request, SearchMethod method)
{
    HitReader reader(catalog, request, method);
    SearchHits hits;
    while (reader.read(hits, 1 << 16)) {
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
    // The entry statement has the ItemID as its first placeholder; the FileID and the disk ID
    // follow in the same order for both kinds.
    if (hit.kind == SearchHit::ZipEntry) {
        query.addBindValue(hit.itemId);
    }
    query.addBindValue(hit.fileId);
    query.addBindValue(hit.diskId);
    CatalogStatements::execute(query);
    return query.next();
}
