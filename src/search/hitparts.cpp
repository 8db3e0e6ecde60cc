#include "search/hitparts.h"

#include "catalog/catalog.h"
#include "catalog/enginestatement.h"
#include "catalog/statements.h"
#include "search/indexquery.h"
#include "search/partreader.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <thread>

namespace {

// Rows of a range, or rows found by the index, that reading them on a worker of its own saves
// more than it costs; at most so many parts of a kind.
constexpr qint64 rowsPerPart = 4096;
constexpr qint64 candidatesPerPart = 128;
constexpr qint64 mostParts = 64;
// Workers at most: rows found by the index are read one by one, each from a page of its own, so
// more workers keep more of them coming; a scan of ranges goes about as fast as its hits are taken
// in with half as many, and each further thread leaves its allocator holding some of the memory
// its parts took.
constexpr int maxPickingWorkers = 8;
constexpr int maxScanningWorkers = 4;

// Splits size rows into parts of about perPart rows each, at most mostParts, handing add the
// bounds of each in their order.
template <typename Add>
void split(qint64 size, qint64 perPart, const Add &add)
{
    const qint64 count = std::clamp(size / perPart, qint64(1), mostParts);
    for (qint64 at = 0; at < count; ++at) {
        add(size * at / count, size * (at + 1) / count);
    }
}

// The rows of part's source that the index finds for the query, in their order, asked once: each
// question to the index costs far more than a row.
std::vector<qint64> candidatesOf(sqlite3 *connection, const SearchIndex::Part &part, const QString &indexQuery)
{
    EngineStatement found(
        connection,
        QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ? ORDER BY rowid").arg(QLatin1String(part.table)).toUtf8());
    found.bind(1, indexQuery);
    std::vector<qint64> candidates;
    while (found.step()) {
        candidates.push_back(found.integer(0));
    }
    return candidates;
}

// The rows found of that kind split into parts of about equal size, in their order; none when
// none was found.
void addPickedParts(std::vector<PartHits> &parts, SearchHit::Kind kind, const std::vector<qint64> &candidates)
{
    if (candidates.empty()) {
        return;
    }
    split(qint64(candidates.size()), candidatesPerPart, [&](qint64 from, qint64 to) {
        parts.push_back({kind, 0, 0, {candidates.begin() + from, candidates.begin() + to}, {}, {}, {}, {}, false});
    });
}

// The hits of that kind whose names begin with prefix, letter case of A to Z ignored, read from
// the name index of their source on one connection, in the order of their rows; none of them is
// looked up yet. The prefix holds only characters whose letter case the index folds as the
// search does, so every hit is in the range; every name in it is checked all the same.
PartHits listedByName(sqlite3 *connection, const HitQuery &query, SearchHit::Kind kind, const QString &prefix)
{
    FileHitSource source(connection, *query.files, *query.entries, query.pattern, RowsBy::Names);
    // The names from the prefix up to the first that no longer begins with it, as the index
    // folds them: a folded name holds no capital letter, so "@" is followed by "[".
    const QString low = prefix.toLower();
    QString high = low;
    high.back() = high.back() == u'@' ? u'[' : QChar(high.back().unicode() + 1);
    PartHits listed{kind, 0, 0, {}, {}, {}, {}, {}, false, true};
    source.restrict(kind, low, high);
    while (source.step(kind)) {
        appendRow(source, listed);
    }
    std::sort(listed.rows.begin(), listed.rows.end(),
              [](const PartHits::Row &a, const PartHits::Row &b) { return a.identity < b.identity; });
    return listed;
}

// The listed hits split into parts of about equal size, in their order, each with their names.
void addListedParts(std::vector<PartHits> &parts, const PartHits &listed)
{
    if (listed.rows.empty()) {
        return;
    }
    split(qint64(listed.rows.size()), candidatesPerPart, [&](qint64 from, qint64 to) {
        PartHits part{listed.kind, 0, 0, {}, {}, {}, {}, {}, false, true};
        for (auto row = listed.rows.begin() + from; row != listed.rows.begin() + to; ++row) {
            part.rows.push_back({row->identity, row->key, quint32(part.names.size()), row->nameLength});
            part.names.append(QStringView(listed.names).mid(row->nameAt, row->nameLength));
        }
        parts.push_back(std::move(part));
    });
}

// Every row of part's source, the rows of that kind, as ranges of identities of about equal size,
// each bound on its own read off the table's end; none when there is no row.
void addRangeParts(std::vector<PartHits> &parts, const Catalog &catalog, SearchHit::Kind kind,
                   const SearchIndex::Part &part)
{
    QSqlQuery bounds =
        CatalogStatements::prepare(catalog, QStringLiteral("SELECT (SELECT min(%1) FROM %2), (SELECT max(%1) FROM %2)")
                                                .arg(QLatin1String(part.identity), QLatin1String(part.source)));
    CatalogStatements::execute(bounds);
    if (!bounds.next() || bounds.isNull(0)) {
        return;
    }
    const qint64 first = bounds.value(0).toLongLong();
    split(bounds.value(1).toLongLong() - first + 1, rowsPerPart, [&](qint64 from, qint64 to) {
        parts.push_back({kind, first + from, first + to - 1, {}, {}, {}, {}, {}, false});
    });
}

} // namespace

std::unique_ptr<HitSource> fileHits(const Catalog &catalog, const SearchIndex::Part &files,
                                    const SearchIndex::Part &entries, const QString &pattern, bool byName,
                                    SearchMethod method)
{
    sqlite3 *connection = engineOf(catalog);
    const bool indexed = method == SearchMethod::Best && catalog.hasSearchIndex();
    const QString indexQuery = indexed ? indexQueryOf(pattern) : QString();
    // A name's first characters pick a range of its name index, read without the table, sooner
    // than the search index's rows, each read from the table: unless they are fewer than a
    // trigram and the search index has something to go by.
    const QString prefix = indexed && byName ? namePrefixOf(pattern) : QString();
    const RowsBy rowsBy = !prefix.isEmpty() && (prefix.size() >= 3 || indexQuery.isEmpty()) ? RowsBy::Names
                          : indexQuery.isEmpty()                                            ? RowsBy::Ranges
                                                                                            : RowsBy::Identities;
    const HitQuery query{&files, &entries, pattern, rowsBy};
    // Rows read side by side see the catalog as it was last committed: not when this connection
    // is inside a transaction of its own, or has no file another connection can open.
    SideConnection::Place place = SideConnection::Place::of(connection);
    const bool apart = !insideTransaction(connection) && !place.file.isEmpty();
    SideConnections &connections = catalog.sideConnections();
    std::vector<PartHits> parts;
    if (rowsBy == RowsBy::Ranges) {
        addRangeParts(parts, catalog, SearchHit::File, files);
        addRangeParts(parts, catalog, SearchHit::ZipEntry, entries);
    } else {
        // The parts of one kind, found on that connection.
        const auto partsOf = [&](sqlite3 *on, SearchHit::Kind kind) {
            std::vector<PartHits> found;
            if (rowsBy == RowsBy::Names) {
                addListedParts(found, listedByName(on, query, kind, prefix));
            } else {
                addPickedParts(found, kind, candidatesOf(on, kind == SearchHit::File ? files : entries, indexQuery));
            }
            return found;
        };
        // The entries are found on a side connection meanwhile.
        std::optional<SideRead<std::vector<PartHits>>> entryParts;
        if (apart) {
            entryParts.emplace(connections, place,
                               [&partsOf](sqlite3 *side) { return partsOf(side, SearchHit::ZipEntry); });
        }
        parts = partsOf(connection, SearchHit::File);
        for (PartHits &part : entryParts ? entryParts->get() : partsOf(connection, SearchHit::ZipEntry)) {
            parts.push_back(std::move(part));
        }
    }
    // A part or two are read on this connection, sooner than another one is opened.
    const bool sideBySide = apart && parts.size() > 2;
    const int workers =
        sideBySide
            ? std::clamp(int(std::thread::hardware_concurrency()), 1,
                         std::min(rowsBy == RowsBy::Ranges ? maxScanningWorkers : maxPickingWorkers, int(parts.size())))
            : 0;
    return readInParts(connections, std::move(place), query, std::move(parts), workers, connection);
}
