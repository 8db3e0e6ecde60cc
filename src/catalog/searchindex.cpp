#include "catalog/searchindex.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogtransaction.h"
#include "catalog/enginehandle.h"
#include "catalog/statements.h"

#include <QSqlQuery>
#include <QVariant>

#include <limits>
#include <optional>

namespace SearchIndex {

namespace {

constexpr qint64 rowsPerStep = 50000;
// Merging an index costs about as much as indexing an eighth of its rows (a million file names:
// 4.7 s to index, 0.6 s to merge); the progress of building the index counts it so.
constexpr qint64 rowsMergedPerRowIndexed = 8;
// The pages of merged index one step of a merge writes: merging the index of a million files and
// their entries in steps of 64 pages left 324 pages free in the file, in one go 1,227.
constexpr qint64 pagesPerMergeStep = 64;

const QList<const Part *> &parts()
{
    static const QList<const Part *> all = {&fileNames(), &fileNotes(), &entryNames(), &entryNotes()};
    return all;
}

// detail=none keeps only which rows hold a trigram, not where: the search asks for rows holding
// every trigram of a run and checks the rows themselves, so positions would only make the index
// larger. Letter case is folded for A to Z; the search narrows by no other letter.
QString createTable(const Part &part)
{
    return QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='%4', "
                          "tokenize='trigram case_sensitive 0', detail=none, columnsize=0)")
        .arg(QLatin1String(part.table), QLatin1String(part.column), QLatin1String(part.source),
             QLatin1String(part.identity));
}

// Empty text holds no trigram: its row needs no entry, and none is made or forgotten for it.
QString indexNew(const Part &part)
{
    return QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT new.%3, new.%2 WHERE new.%2 <> '';")
        .arg(QLatin1String(part.table), QLatin1String(part.column), QLatin1String(part.identity));
}

// An external content index forgets a row by being told the text it indexed.
QString forgetOld(const Part &part)
{
    return QStringLiteral("INSERT INTO %1 (%1, rowid, %2) SELECT 'delete', old.%3, old.%2 WHERE old.%2 <> '';")
        .arg(QLatin1String(part.table), QLatin1String(part.column), QLatin1String(part.identity));
}

// The two source tables, each with the parts of its name and of its note.
struct Source
{
    const char *table;
    const Part &name;
    const Part &note;
};

const QList<Source> &sources()
{
    static const QList<Source> all = {{"Files", fileNames(), fileNotes()}, {"ZipInfo", entryNames(), entryNotes()}};
    return all;
}

QString insertTriggerName(const Source &source)
{
    return QLatin1String(source.table) + QStringLiteral("SearchInsert");
}

QString insertTrigger(const Source &source)
{
    return QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 %4 END")
        .arg(insertTriggerName(source), QLatin1String(source.table), indexNew(source.name), indexNew(source.note));
}

// Per source table: a trigger for inserts and one for deletes covering both of its parts, and one
// per part for updates of its column (or of the row's identity), so that the update's marking of
// every row found again touches no index.
QStringList triggers(const Source &source)
{
    const Part &name = source.name;
    const Part &note = source.note;
    return {
        insertTrigger(source),
        QStringLiteral("CREATE TRIGGER %1SearchDelete AFTER DELETE ON %1 BEGIN %2 %3 END")
            .arg(QLatin1String(source.table), forgetOld(name), forgetOld(note)),
        QStringLiteral("CREATE TRIGGER %1Update AFTER UPDATE OF %2, %3 ON %4 BEGIN %5 %6 END")
            .arg(QLatin1String(name.table), QLatin1String(name.identity), QLatin1String(name.column),
                 QLatin1String(source.table), forgetOld(name), indexNew(name)),
        QStringLiteral("CREATE TRIGGER %1Update AFTER UPDATE OF %2, %3 ON %4 BEGIN %5 %6 END")
            .arg(QLatin1String(note.table), QLatin1String(note.identity), QLatin1String(note.column),
                 QLatin1String(source.table), forgetOld(note), indexNew(note)),
    };
}

// The lowest or highest identity of part's source; nothing when it holds no row.
std::optional<qint64> identityBound(const Catalog &catalog, const Part &part, const char *which)
{
    QSqlQuery query = CatalogStatements::prepare(
        catalog, QStringLiteral("SELECT %1(%2) FROM %3")
                     .arg(QLatin1String(which), QLatin1String(part.identity), QLatin1String(part.source)));
    CatalogStatements::execute(query);
    if (!query.next() || query.isNull(0)) {
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

// The highest identity of part's source; the lowest there is when it holds no row, so that a range
// from it takes in every row added afterwards, whatever its identity.
qint64 highestIdentity(const Catalog &catalog, const Part &part)
{
    return identityBound(catalog, part, "max").value_or(std::numeric_limits<qint64>::min());
}

// Indexes the rows of part's source whose identity is above its first value and at most its
// second, those with text.
QSqlQuery indexRange(const Catalog &catalog, const Part &part)
{
    return CatalogStatements::prepare(
        catalog,
        QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT %3, %2 FROM %4 WHERE %3 > ? AND %3 <= ? AND %2 <> ''")
            .arg(QLatin1String(part.table), QLatin1String(part.column), QLatin1String(part.identity),
                 QLatin1String(part.source)));
}

// Merges part's index into one segment. A large INSERT ... SELECT leaves a full-text index in
// several segments, b-trees of trigrams of their own, and every query, and the preparing of its
// statement, reads each of them; merged, it reads one. The engine merges a step of
// pagesPerMergeStep pages at a time and frees the pages it has merged, which the next step's pages
// take: merged in one go, the whole merged index would be written before a page is freed, and the
// file would grow by as much. The first step puts every segment on one level; a step that
// changes fewer than two rows found nothing left to merge. An index of one segment is left as it
// is.
void merge(const Catalog &catalog, const Part &part)
{
    sqlite3 *engine = engineOf(catalog);
    QSqlQuery step = CatalogStatements::prepare(
        catalog, QStringLiteral("INSERT INTO %1 (%1, rank) VALUES (?, ?)").arg(QLatin1String(part.table)));
    for (qint64 pages = -pagesPerMergeStep;; pages = pagesPerMergeStep) {
        step.bindValue(0, QStringLiteral("merge"));
        step.bindValue(1, pages);
        const sqlite3_int64 before = sqlite3_total_changes64(engine);
        CatalogStatements::execute(step);
        if (sqlite3_total_changes64(engine) - before < 2) {
            return;
        }
    }
}

// The rows part's index holds, as the index counts them itself in its record of totals (the first
// of its numbers, in the engine's variable-length form: seven bits a byte, high bit first, while
// the byte's top bit is set; a ninth byte gives all eight). Counting the rows of an index over
// external content would read every row of its source. A record that is empty, absent or not
// understood counts none.
qint64 indexedRows(const Catalog &catalog, const Part &part)
{
    QSqlQuery query = CatalogStatements::prepare(
        catalog, QStringLiteral("SELECT block FROM %1_data WHERE id = ?").arg(QLatin1String(part.table)));
    query.addBindValue(1);
    CatalogStatements::execute(query);
    const QByteArray totals = query.next() ? query.value(0).toByteArray() : QByteArray();
    quint64 rows = 0;
    for (qsizetype at = 0; at < totals.size(); ++at) {
        const auto byte = quint8(totals.at(at));
        if (at == 8) {
            return qint64((rows << 8) | byte);
        }
        rows = (rows << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0) {
            return qint64(rows);
        }
    }
    return 0;
}

// Indexes the rows of part's source a range of rowsPerStep identities at a time.
void fill(Catalog &catalog, const Part &part, qint64 &done, qint64 total, const Progress &progress)
{
    const std::optional<qint64> first = identityBound(catalog, part, "min");
    if (!first) {
        return;
    }
    const qint64 last = *identityBound(catalog, part, "max");
    QSqlQuery step = indexRange(catalog, part);
    for (qint64 after = *first - 1; after < last; after += rowsPerStep) {
        step.bindValue(0, after);
        step.bindValue(1, after + rowsPerStep);
        CatalogStatements::execute(step);
        done += step.numRowsAffected();
        if (progress) {
            progress(done, total);
        }
    }
}

} // namespace

const Part &fileNames()
{
    static const Part part{"SearchFileNames", "Files", "FileName", "FileID"};
    return part;
}

const Part &fileNotes()
{
    static const Part part{"SearchFileNotes", "Files", "FileDesc", "FileID"};
    return part;
}

const Part &entryNames()
{
    static const Part part{"SearchEntryNames", "ZipInfo", "ItemFileName", "ItemID"};
    return part;
}

const Part &entryNotes()
{
    static const Part part{"SearchEntryNotes", "ZipInfo", "ItemComments", "ItemID"};
    return part;
}

bool exists(const Catalog &catalog)
{
    QSqlQuery query = CatalogStatements::prepare(
        catalog, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name IN (?, ?, ?, ?)"));
    for (const Part *part : parts()) {
        query.addBindValue(QLatin1String(part->table));
    }
    CatalogStatements::execute(query);
    return query.next() && query.value(0).toInt() == parts().size();
}

void build(Catalog &catalog, const Progress &progress)
{
    CatalogTransaction transaction(catalog);
    QStringList statements;
    for (const Part *part : parts()) {
        statements.append(createTable(*part));
    }
    for (const Source &source : sources()) {
        statements += triggers(source);
    }
    for (const QString &statement : statements) {
        CatalogStatements::run(catalog, statement);
    }
    QList<qint64> rows;
    qint64 total = 0;
    for (const Part *part : parts()) {
        rows.append(
            CatalogStatements::number(catalog, QStringLiteral("SELECT count(*) FROM %1 WHERE %2 <> ''")
                                                   .arg(QLatin1String(part->source), QLatin1String(part->column))));
        total += rows.constLast() + rows.constLast() / rowsMergedPerRowIndexed;
    }
    qint64 done = 0;
    for (const Part *part : parts()) {
        fill(catalog, *part, done, total, progress);
    }
    // The index is made in one go: merged once now, every later search reads one segment a part.
    for (qsizetype at = 0; at < parts().size(); ++at) {
        merge(catalog, *parts().at(at));
        done += rows.at(at) / rowsMergedPerRowIndexed;
        if (progress) {
            progress(done, total);
        }
    }
    transaction.commit();
}

void mergeAll(Catalog &catalog)
{
    CatalogTransaction transaction(catalog);
    for (const Part *part : parts()) {
        merge(catalog, *part);
    }
    transaction.commit();
}

InsertBatch::InsertBatch(Catalog &catalog, Start start)
    : m_catalog(catalog)
    , m_transaction(catalog)
    , m_onFile(!catalog.engine().isServer())
    , m_deferred(m_onFile && catalog.hasSearchIndex())
{
    if (!m_onFile) {
        return;
    }
    // A walk of 100,000 files touches more index pages than the engine's default cache of 2 MiB
    // holds: a page pushed out mid-transaction is written out, and read again for the next row.
    m_cacheSize = CatalogStatements::number(catalog, QStringLiteral("PRAGMA cache_size"));
    CatalogStatements::run(catalog, QStringLiteral("PRAGMA cache_size = -65536"));
    if (start == Start::Now) {
        rowsComing();
    }
}

void InsertBatch::rowsComing()
{
    if (!m_deferred || !m_lastBefore.isEmpty()) {
        return;
    }
    for (const Source &source : sources()) {
        m_lastBefore.append(highestIdentity(m_catalog, source.name));
        CatalogStatements::run(m_catalog, QStringLiteral("DROP TRIGGER IF EXISTS ") + insertTriggerName(source));
    }
}

InsertBatch::~InsertBatch()
{
    // Must not throw from a destructor; the cache size is no part of the catalog.
    if (!m_onFile) {
        return;
    }
    QSqlQuery(m_catalog.database()).exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_cacheSize));
}

void InsertBatch::commit()
{
    if (!m_lastBefore.isEmpty()) {
        for (qsizetype at = 0; at < sources().size(); ++at) {
            const Source &source = sources().at(at);
            const qint64 last = highestIdentity(m_catalog, source.name);
            for (const Part *part : {&source.name, &source.note}) {
                const qint64 held = indexedRows(m_catalog, *part);
                QSqlQuery added = indexRange(m_catalog, *part);
                added.bindValue(0, m_lastBefore.at(at));
                added.bindValue(1, last);
                CatalogStatements::execute(added);
                // Merged only after a batch at least as large as the index was: a merge then reads
                // no more than twice the rows the batch indexed, and a small batch into a large
                // index costs none.
                const int indexed = added.numRowsAffected();
                if (indexed > 0 && indexed >= held) {
                    merge(m_catalog, *part);
                }
            }
            CatalogStatements::run(m_catalog, insertTrigger(source));
        }
    }
    m_transaction.commit();
}

} // namespace SearchIndex
