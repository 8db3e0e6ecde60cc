#include "search/catalogsearch.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/enginehandle.h"
#include "catalog/searchindex.h"
#include "catalog/statements.h"
#include "search/casefold.h"
#include "search/likepattern.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

void check(sqlite3 *connection, int result)
{
    if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE) {
        throw CatalogError(QString::fromUtf8(sqlite3_errmsg(connection)));
    }
}

// The printable ASCII characters whose letter case the index folds as the search does: the index
// folds A to Z and nothing else into ASCII, so a letter that some other character folds to (the
// Kelvin sign to "k", the long s to "s") is left out, found once from the fold table itself.
const std::array<bool, 128> &indexedCharacters()
{
    static const std::array<bool, 128> indexed = [] {
        std::array<bool, 128> characters{};
        for (char32_t c = 0x20; c < 0x7F; ++c) {
            characters[c] = true;
        }
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if (const char32_t folded = foldedCase(c); folded < 0x80) {
                characters[folded] = false;
                characters[QChar::toUpper(folded)] = false;
            }
        }
        return characters;
    }();
    return indexed;
}

// The ILIKE pattern that finds at least every text the pattern matches: "*" and "?" as "%" and "_",
// the characters ILIKE reads otherwise ("%", "_", "\\") escaped, and a character whose letter
// case the server might fold otherwise than the program (any beyond ASCII, and the letters some
// of those fold to) as "_", any one character. The program's own match then decides.
QString serverPatternOf(QStringView pattern)
{
    const std::array<bool, 128> &indexed = indexedCharacters();
    QString result;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'*') {
            result += QLatin1Char('%');
        } else if (c == u'?') {
            result += QLatin1Char('_');
        } else if (c == u'%' || c == u'_' || c == u'\\') {
            result += QLatin1Char('\\') + c;
        } else if (c.unicode() < 0x80 && indexed[c.unicode()]) {
            result += c;
        } else {
            result += QLatin1Char('_');
            if (c.isHighSurrogate() && i + 1 < pattern.size() && pattern[i + 1].isLowSurrogate()) {
                ++i;
            }
        }
    }
    return result;
}

// One prepared statement, finalized with its owner.
struct Statement
{
    sqlite3_stmt *handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

void prepare(sqlite3 *connection, Statement &statement, const QString &text)
{
    const QByteArray sql = text.toUtf8();
    check(connection, sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &statement.handle, nullptr));
}

void bindText(sqlite3 *connection, Statement &statement, int parameter, const QString &text)
{
    check(connection,
          sqlite3_bind_text16(statement.handle, parameter, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT));
}

// The column's text as the engine holds it, in UTF-8, read into buffer: a name in ASCII, as almost
// every name is, is widened in place; the engine converts nothing and nothing is allocated.
QStringView textOf(sqlite3_stmt *statement, int column, QString &buffer)
{
    const auto *text = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (!text) {
        return {};
    }
    buffer.resize(size);
    char16_t *out = reinterpret_cast<char16_t *>(buffer.data());
    for (int i = 0; i < size; ++i) {
        if (text[i] >= 0x80) {
            buffer = QString::fromUtf8(reinterpret_cast<const char *>(text), size);
            return buffer;
        }
        out[i] = text[i];
    }
    return buffer;
}

// Whether the pattern is "*" alone (or several): every row matches it.
bool matchesEverything(QStringView pattern)
{
    return !pattern.isEmpty() && std::all_of(pattern.begin(), pattern.end(), [](QChar c) { return c == u'*'; });
}

// The hits' own columns only, with the searched text last, of the rows the condition picks. Where a
// hit lies (its disk's name, or its archive's row) is looked up once per disk and archive, not
// joined to every row.
QString hitStatement(SearchHit::Kind kind, const SearchIndex::Part &part, const QString &condition)
{
    const QString statement =
        kind == SearchHit::File
            ? QStringLiteral("SELECT Files.FileID, Files.FileName, Files.ID, Files.%1 FROM Files WHERE ")
            : QStringLiteral("SELECT ZipInfo.ItemID, ZipInfo.ItemFileName, ZipInfo.FileID, ZipInfo.%1 FROM ZipInfo "
                             "WHERE ");
    return statement.arg(QLatin1String(part.column)) + condition;
}

// The part's row identity, as a condition names it.
QString identityOf(const SearchIndex::Part &part)
{
    return QLatin1String(part.source) + QLatin1Char('.') + QLatin1String(part.identity);
}

// The rows of the two hit statements, one of files and one of archive entries, with the columns
// hitStatement() names (the hit's identity, its name, and its disk's ID or its archive's FileID),
// and the lookups of where the hits lie, on one engine.
class HitSource
{
public:
    virtual ~HitSource() = default;
    // Moves the hits of that kind to their next row; false once there is none.
    virtual bool step(SearchHit::Kind kind) = 0;
    virtual qint64 integer(SearchHit::Kind kind, int column) const = 0;
    // Valid until the next step.
    virtual QStringView text(SearchHit::Kind kind, int column) = 0;
    // The disk's ID and name for a disk's ID (files), or the archive's disk ID and file name for
    // its FileID (entries); nothing when the row is gone.
    virtual std::optional<std::pair<qint64, QString>> place(SearchHit::Kind kind, qint64 key) = 0;
};

// Rows found by the index that one statement reads.
constexpr int rowsPicked = 64;

const char *const diskPlace = "SELECT ID, DiskName FROM DISKS WHERE ID = ?";
const char *const archivePlace = "SELECT ID, FileName FROM Files WHERE FileID = ?";

// How a search reads its rows: ranges of identities, every row; rows picked by the identities the
// search index found; or, for a name search, the names of the name and size indexes in a range of
// names, in name order (the hits' columns are all in those indexes, so no row of the table is
// read).
enum class RowsBy { Ranges, Identities, Names };

// On the catalog file: statements of the engine itself over a range of rows, rows picked by their
// identities or a range of names, each row checked with the program's own match, on one connection.
// Each statement is prepared when it is first needed: a worker that only looks up where rows lie
// prepares one of them.
class FileHitSource final : public HitSource
{
public:
    FileHitSource(sqlite3 *connection, const SearchIndex::Part &files, const SearchIndex::Part &entries,
                  const QString &pattern, RowsBy rowsBy)
        : m_connection(connection)
        , m_match(pattern)
        , m_everything(matchesEverything(pattern))
    {
        QStringList parameters;
        for (int at = 1; at <= rowsPicked; ++at) {
            parameters.append(QLatin1Char('?') + QString::number(at));
        }
        for (const auto &[kind, part] :
             {std::pair{SearchHit::File, &files}, std::pair{SearchHit::ZipEntry, &entries}}) {
            const QString identity = identityOf(*part);
            // The names compared as the name indexes order them, so that the engine reads a range
            // of one of them.
            const QString name = QLatin1String(part->source) + QLatin1Char('.') + QLatin1String(part->column) +
                                 QStringLiteral(" COLLATE NOCASE");
            const QString rows = rowsBy == RowsBy::Identities ? QString(identity + QStringLiteral(" IN (") +
                                                                        parameters.join(QStringLiteral(", ")) +
                                                                        QStringLiteral(") ORDER BY ") + identity)
                                 : rowsBy == RowsBy::Names
                                     ? QString(name + QStringLiteral(" >= ?1 AND ") + name + QStringLiteral(" < ?2"))
                                     : QString(identity + QStringLiteral(" BETWEEN ?1 AND ?2"));
            m_rowsText[kind] = hitStatement(kind, *part, rows);
        }
    }

    // The hits of that kind read again from the start, those whose identities lie in the range.
    void restrict(SearchHit::Kind kind, qint64 from, qint64 to)
    {
        sqlite3_stmt *statement = rowsOf(kind);
        sqlite3_reset(statement);
        check(m_connection, sqlite3_bind_int64(statement, 1, from));
        check(m_connection, sqlite3_bind_int64(statement, 2, to));
    }
    // The same for the names from low up to high, not including high, as the name indexes compare
    // them.
    void restrict(SearchHit::Kind kind, const QString &low, const QString &high)
    {
        sqlite3_reset(rowsOf(kind));
        bindText(m_connection, m_rows[kind], 1, low);
        bindText(m_connection, m_rows[kind], 2, high);
    }
    // The same for up to rowsPicked rows of the given identities, in their order.
    void pick(SearchHit::Kind kind, const qint64 *identities, qsizetype count)
    {
        sqlite3_stmt *statement = rowsOf(kind);
        sqlite3_reset(statement);
        for (int at = 0; at < rowsPicked; ++at) {
            check(m_connection, at < count ? sqlite3_bind_int64(statement, at + 1, identities[at])
                                           : sqlite3_bind_null(statement, at + 1));
        }
    }

    // The searched text is read as the engine holds it, in UTF-8, so nothing is converted row by
    // row; a pattern that every row matches is not asked about each row.
    bool step(SearchHit::Kind kind) override
    {
        sqlite3_stmt *statement = m_rows[kind].handle;
        for (;;) {
            const int result = sqlite3_step(statement);
            check(m_connection, result);
            if (result != SQLITE_ROW) {
                return false;
            }
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 3));
            if (text &&
                (m_everything || m_match.matchesUtf8(QByteArrayView(text, sqlite3_column_bytes(statement, 3))))) {
                return true;
            }
        }
    }
    qint64 integer(SearchHit::Kind kind, int column) const override
    {
        return sqlite3_column_int64(m_rows[kind].handle, column);
    }
    QStringView text(SearchHit::Kind kind, int column) override { return textOf(m_rows[kind].handle, column, m_text); }
    std::optional<std::pair<qint64, QString>> place(SearchHit::Kind kind, qint64 key) override
    {
        Statement &place = m_places[kind];
        if (!place.handle) {
            check(m_connection, sqlite3_prepare_v2(m_connection, kind == SearchHit::File ? diskPlace : archivePlace, -1,
                                                   &place.handle, nullptr));
        }
        sqlite3_stmt *lookup = place.handle;
        check(m_connection, sqlite3_bind_int64(lookup, 1, key));
        const int result = sqlite3_step(lookup);
        check(m_connection, result);
        std::optional<std::pair<qint64, QString>> found;
        if (result == SQLITE_ROW) {
            found.emplace(sqlite3_column_int64(lookup, 0), textOf(lookup, 1, m_text).toString());
        }
        sqlite3_reset(lookup);
        return found;
    }

private:
    sqlite3_stmt *rowsOf(SearchHit::Kind kind)
    {
        if (!m_rows[kind].handle) {
            prepare(m_connection, m_rows[kind], m_rowsText[kind]);
        }
        return m_rows[kind].handle;
    }

    sqlite3 *m_connection;
    LikePattern m_match;
    bool m_everything;
    std::array<QString, 2> m_rowsText; // by kind
    std::array<Statement, 2> m_rows;   // by kind, once prepared
    std::array<Statement, 2> m_places; // by kind, once prepared
    QString m_text;                    // the text read last
};

// One part of the rows of one kind, read by a worker or on the catalog's connection: its hits in
// the order of their rows, and where each disk or archive they name lies.
struct PartHits
{
    struct Row
    {
        qint64 identity;
        qint64 key;
        quint32 nameAt;
        quint32 nameLength;
    };
    using Places = QHash<qint64, std::optional<std::pair<qint64, QString>>>;

    SearchHit::Kind kind;
    // The range of identities read, or the rows the index found, in their order.
    qint64 from;
    qint64 to;
    std::vector<qint64> candidates;
    std::vector<Row> rows;
    QString names;
    Places places;
    QString failure; // the engine's text, when it failed
    bool done = false;
    // The rows are known already (read from a name index), only where they lie is looked up.
    bool listed = false;
};

// Adds the row the source is at to the part's rows.
void appendRow(FileHitSource &source, PartHits &part)
{
    const QStringView name = source.text(part.kind, 1);
    part.rows.push_back(
        {source.integer(part.kind, 0), source.integer(part.kind, 2), quint32(part.names.size()), quint32(name.size())});
    part.names.append(name);
}

// What the workers' statements are made of.
struct HitQuery
{
    const SearchIndex::Part *files;
    const SearchIndex::Part *entries;
    QString pattern;
    RowsBy rowsBy;
};

// The page cache of a worker's connection: the engine's own size where rows are picked (a larger
// one kept fewer pages from being read again but was no faster, and every page kept is memory
// the process holds), and little for ranges, whose pages are read one after another and once
// each; a connection keeps its pages between searches.
const char *const pickedCache = "PRAGMA cache_size = -2000";
const char *const scanCache = "PRAGMA cache_size = -256";

// On the catalog file, the rows read in parts: each kind's rows (those the index found, or ranges of
// identities) split into parts, read side by side by a few workers on connections of their own (a
// connection serves one thread), each part's hits handed over in the order of the parts, so that
// they come as one statement's would. The workers keep at most a few parts ahead of the reading,
// so that a search of every row does not hold its hits twice.
class ParallelHitSource final : public HitSource
{
public:
    // With no workers, the parts are read on own, the catalog's connection, as they are reached.
    ParallelHitSource(SideConnections &connections, SideConnection::Place place, HitQuery query,
                      std::vector<PartHits> parts, int workers, sqlite3 *own)
        : m_connections(connections)
        , m_place(std::move(place))
        , m_query(std::move(query))
        , m_parts(std::move(parts))
        , m_ahead(2 * std::size_t(workers))
    {
        if (workers == 0) {
            m_own =
                std::make_unique<FileHitSource>(own, *m_query.files, *m_query.entries, m_query.pattern, m_query.rowsBy);
        }
        m_working = workers;
        for (int worker = 0; worker < workers; ++worker) {
            m_connections.start([this] {
                work();
                // Told while the lock is held, so that this is not gone before it is told.
                const std::lock_guard lock(m_mutex);
                --m_working;
                m_done.notify_all();
            });
        }
    }
    ~ParallelHitSource() override
    {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        m_room.notify_all();
        m_done.wait(lock, [&] { return m_working == 0; });
    }

    bool step(SearchHit::Kind kind) override
    {
        while (m_current < m_parts.size() && m_parts[m_current].kind == kind) {
            PartHits &part = m_parts[m_current];
            if (m_row < 0 && m_own) {
                read(*m_own, part, m_known[part.kind]);
            } else if (m_row < 0) {
                std::unique_lock lock(m_mutex);
                m_done.wait(lock, [&] { return part.done; });
            }
            if (!part.failure.isEmpty()) {
                throw CatalogError(part.failure);
            }
            if (++m_row < qsizetype(part.rows.size())) {
                return true;
            }
            part = {kind, 0, 0, {}, {}, {}, {}, {}, true};
            m_row = -1;
            {
                const std::lock_guard lock(m_mutex);
                ++m_current;
            }
            // Room for one more part ahead.
            m_room.notify_one();
        }
        return false;
    }
    qint64 integer(SearchHit::Kind, int column) const override
    {
        const PartHits::Row &row = m_parts[m_current].rows[m_row];
        return column == 0 ? row.identity : row.key;
    }
    QStringView text(SearchHit::Kind, int) override
    {
        const PartHits &part = m_parts[m_current];
        const PartHits::Row &row = part.rows[m_row];
        return QStringView(part.names).mid(row.nameAt, row.nameLength);
    }
    std::optional<std::pair<qint64, QString>> place(SearchHit::Kind, qint64 key) override
    {
        return m_parts[m_current].places.value(key);
    }

private:
    // Takes the ranges in their order, as long as there are any and it is not too far ahead.
    void work()
    {
        std::unique_ptr<SideConnections::Lease> side;
        std::unique_ptr<FileHitSource> source;
        std::array<PartHits::Places, 2> known; // by kind, every place looked up
        for (;;) {
            std::size_t at = 0;
            {
                std::unique_lock lock(m_mutex);
                m_room.wait(lock,
                            [&] { return m_stopping || m_next >= m_parts.size() || m_next < m_current + m_ahead; });
                if (m_stopping || m_next >= m_parts.size()) {
                    return;
                }
                at = m_next++;
                if (m_next == m_parts.size()) {
                    // Nothing left to take: the others end too.
                    m_room.notify_all();
                }
            }
            PartHits &part = m_parts[at];
            try {
                if (!source) {
                    side = m_connections.take(m_place);
                    run(side->handle(), m_query.rowsBy == RowsBy::Ranges ? scanCache : pickedCache);
                    source = std::make_unique<FileHitSource>(side->handle(), *m_query.files, *m_query.entries,
                                                             m_query.pattern, m_query.rowsBy);
                }
                // One read transaction for the part, not one for each row it looks at; none held
                // between parts, so that the catalog's own connection can write meanwhile.
                run(side->handle(), "BEGIN");
                read(*source, part, known[part.kind]);
                run(side->handle(), "COMMIT");
            } catch (const CatalogError &error) {
                part.failure = error.text();
                if (side) {
                    sqlite3_exec(side->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
                }
            }
            {
                const std::lock_guard lock(m_mutex);
                part.done = true;
            }
            m_done.notify_all();
        }
    }

    static void run(sqlite3 *connection, const char *statement)
    {
        check(connection, sqlite3_exec(connection, statement, nullptr, nullptr, nullptr));
    }

    static void read(FileHitSource &source, PartHits &part, PartHits::Places &known)
    {
        const auto lookUp = [&](qint64 key) {
            if (!part.places.contains(key)) {
                auto place = known.find(key);
                if (place == known.end()) {
                    place = known.insert(key, source.place(part.kind, key));
                }
                part.places.insert(key, *place);
            }
        };
        if (part.listed) {
            for (const PartHits::Row &row : part.rows) {
                lookUp(row.key);
            }
            return;
        }
        const auto take = [&] {
            lookUp(source.integer(part.kind, 2));
            appendRow(source, part);
        };
        if (part.candidates.empty()) {
            source.restrict(part.kind, part.from, part.to);
            while (source.step(part.kind)) {
                take();
            }
            return;
        }
        for (qsizetype at = 0; at < qsizetype(part.candidates.size()); at += rowsPicked) {
            source.pick(part.kind, part.candidates.data() + at,
                        std::min(qsizetype(rowsPicked), qsizetype(part.candidates.size()) - at));
            while (source.step(part.kind)) {
                take();
            }
        }
    }

    SideConnections &m_connections;
    const SideConnection::Place m_place;
    const HitQuery m_query;
    // Written by the worker that took a range until it is done, read by the reader afterwards.
    std::vector<PartHits> m_parts;
    const std::size_t m_ahead;
    std::mutex m_mutex;
    std::condition_variable m_done; // a part or a worker is done
    std::condition_variable m_room; // a worker may take another part, or stop
    std::size_t m_next = 0;         // the next part a worker takes
    std::size_t m_current = 0;      // the part being read
    qsizetype m_row = -1;           // the row being read of it, none before its first step
    bool m_stopping = false;
    int m_working = 0;                       // workers not yet done
    std::unique_ptr<FileHitSource> m_own;    // reads the parts when there are no workers
    std::array<PartHits::Places, 2> m_known; // by kind, every place it looked up
};

// On a server: the rows its trigram index narrows an ILIKE to, each then checked with the
// program's own match, which the searched text is the last column for.
class ServerHitSource final : public HitSource
{
public:
    ServerHitSource(const Catalog &catalog, const QString &files, const QString &entries, const QString &pattern)
        : m_files(CatalogStatements::prepare(catalog, files))
        , m_entries(CatalogStatements::prepare(catalog, entries))
        , m_disks(CatalogStatements::prepare(catalog, QLatin1String(diskPlace)))
        , m_archives(CatalogStatements::prepare(catalog, QLatin1String(archivePlace)))
        , m_match(pattern)
    {
        for (QSqlQuery *query : {&m_files, &m_entries}) {
            query->addBindValue(serverPatternOf(pattern));
            CatalogStatements::execute(*query);
        }
        m_matched = m_files.record().count() - 1;
    }

    bool step(SearchHit::Kind kind) override
    {
        QSqlQuery &rows = of(kind);
        while (rows.next()) {
            if (m_match.matches(rows.value(m_matched).toString())) {
                return true;
            }
        }
        return false;
    }
    qint64 integer(SearchHit::Kind kind, int column) const override
    {
        return (kind == SearchHit::File ? m_files : m_entries).value(column).toLongLong();
    }
    QStringView text(SearchHit::Kind kind, int column) override
    {
        m_text = of(kind).value(column).toString();
        return m_text;
    }
    std::optional<std::pair<qint64, QString>> place(SearchHit::Kind kind, qint64 key) override
    {
        QSqlQuery &lookup = kind == SearchHit::File ? m_disks : m_archives;
        lookup.bindValue(0, key);
        CatalogStatements::execute(lookup);
        std::optional<std::pair<qint64, QString>> found;
        if (lookup.next()) {
            found.emplace(lookup.value(0).toLongLong(), lookup.value(1).toString());
        }
        lookup.finish();
        return found;
    }

private:
    QSqlQuery &of(SearchHit::Kind kind) { return kind == SearchHit::File ? m_files : m_entries; }

    QSqlQuery m_files;
    QSqlQuery m_entries;
    QSqlQuery m_disks;
    QSqlQuery m_archives;
    LikePattern m_match;
    int m_matched = 0; // the searched text's column, the last of both statements
    QString m_text;
};

// On a server: the rows an ILIKE narrows to, in the order of their rows.
QString serverHitStatement(SearchHit::Kind kind, const SearchIndex::Part &part)
{
    return hitStatement(
        kind, part,
        QStringLiteral("%1.%2 ILIKE ? ORDER BY ").arg(QLatin1String(part.source), QLatin1String(part.column)) +
            identityOf(part));
}

// Where the hits of one disk or one archive lie: their container's number in the hits, or none
// when the disk or the archive's row is gone (its rows are then no hits).
struct Place
{
    qsizetype container = -1;
    qint64 diskId = 0;
};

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
    Statement found;
    prepare(connection, found,
            QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ? ORDER BY rowid").arg(QLatin1String(part.table)));
    bindText(connection, found, 1, indexQuery);
    std::vector<qint64> candidates;
    for (int result = sqlite3_step(found.handle); result != SQLITE_DONE; result = sqlite3_step(found.handle)) {
        check(connection, result);
        candidates.push_back(sqlite3_column_int64(found.handle, 0));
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

QString namePrefixOf(QStringView pattern)
{
    const std::array<bool, 128> &indexed = indexedCharacters();
    const auto end = std::find_if(pattern.begin(), pattern.end(), [&](QChar c) {
        return c.unicode() >= 0x80 || !indexed[c.unicode()] || c == u'*' || c == u'?';
    });
    return pattern.first(end - pattern.begin()).toString();
}

QString indexQueryOf(QStringView pattern)
{
    const std::array<bool, 128> &indexed = indexedCharacters();
    QStringList trigrams;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= pattern.size(); ++i) {
        const char16_t c = i < pattern.size() ? pattern[i].unicode() : u'*';
        if (c < 0x80 && indexed[c] && c != u'*' && c != u'?') {
            continue;
        }
        // Trigrams side by side, the last one ending with the run, cover every character of it.
        // A row holding them all is nearly always a hit too (every row found is checked), and each
        // trigram more would cost the index another list of rows to intersect.
        const auto add = [&](qsizetype at) {
            QString trigram = pattern.mid(at, 3).toString().toLower();
            if (!trigrams.contains(trigram)) {
                trigrams.append(std::move(trigram));
            }
        };
        for (qsizetype at = runStart; at + 3 <= i; at += 3) {
            add(at);
        }
        if (i - runStart > 3 && (i - runStart) % 3 != 0) {
            add(i - 3);
        }
        runStart = i + 1;
    }
    for (QString &trigram : trigrams) {
        trigram = QLatin1Char('"') + trigram.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
    return trigrams.join(QStringLiteral(" AND "));
}

HitReader::HitReader(const Catalog &catalog, const SearchRequest &request, SearchMethod method)
    : m_statements(std::make_unique<Statements>())
{
    Statements &s = *m_statements;
    const QString pattern = likePatternOf(request);
    const bool byName = request.field == SearchField::Name;
    const SearchIndex::Part &fileColumn = byName ? SearchIndex::fileNames() : SearchIndex::fileNotes();
    const SearchIndex::Part &entryColumn = byName ? SearchIndex::entryNames() : SearchIndex::entryNotes();
    if (catalog.engine().isServer()) {
        s.source = std::make_unique<ServerHitSource>(catalog, serverHitStatement(SearchHit::File, fileColumn),
                                                     serverHitStatement(SearchHit::ZipEntry, entryColumn), pattern);
        return;
    }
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
    const HitQuery query{&fileColumn, &entryColumn, pattern, rowsBy};
    // Rows read side by side see the catalog as it was last committed: not when this connection
    // is inside a transaction of its own, or has no file another connection can open.
    SideConnection::Place place = SideConnection::Place::of(connection);
    const bool apart = sqlite3_get_autocommit(connection) != 0 && !place.file.isEmpty();
    SideConnections &connections = catalog.sideConnections();
    std::vector<PartHits> parts;
    if (rowsBy == RowsBy::Ranges) {
        addRangeParts(parts, catalog, SearchHit::File, fileColumn);
        addRangeParts(parts, catalog, SearchHit::ZipEntry, entryColumn);
    } else {
        // The parts of one kind, found on that connection.
        const auto partsOf = [&](sqlite3 *on, SearchHit::Kind kind) {
            std::vector<PartHits> found;
            if (rowsBy == RowsBy::Names) {
                addListedParts(found, listedByName(on, query, kind, prefix));
            } else {
                addPickedParts(found, kind,
                               candidatesOf(on, kind == SearchHit::File ? fileColumn : entryColumn, indexQuery));
            }
            return found;
        };
        // The entries are found on a side connection meanwhile.
        std::optional<SideRead<std::vector<PartHits>>> entries;
        if (apart) {
            entries.emplace(connections, place,
                            [&partsOf](sqlite3 *side) { return partsOf(side, SearchHit::ZipEntry); });
        }
        parts = partsOf(connection, SearchHit::File);
        for (PartHits &part : entries ? entries->get() : partsOf(connection, SearchHit::ZipEntry)) {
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
    s.source = std::make_unique<ParallelHitSource>(connections, std::move(place), query, std::move(parts), workers,
                                                   connection);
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
        if (!s.source->step(kind)) {
            (file ? s.filesDone : s.entriesDone) = true;
            continue;
        }
        QHash<qint64, Place> &known = file ? s.disks : s.archives;
        const qint64 key = s.source->integer(kind, 2);
        auto place = known.find(key);
        if (place == known.end()) {
            Place found;
            if (const std::optional<std::pair<qint64, QString>> where = s.source->place(kind, key)) {
                found = {hits.addContainer(where->second), where->first};
            }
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
    if (hit.kind == SearchHit::ZipEntry) {
        query.addBindValue(hit.itemId);
    }
    query.addBindValue(hit.fileId);
    query.addBindValue(hit.diskId);
    CatalogStatements::execute(query);
    return query.next();
}
