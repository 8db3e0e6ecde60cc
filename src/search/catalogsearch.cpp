#include "search/catalogsearch.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
#include "catalog/searchindex.h"
#include "catalog/statements.h"
#include "search/casefold.h"
#include "catalog/enginehandle.h"
#include "search/likepattern.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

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

void check(sqlite3 *connection, int result)
{
    if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE) {
        throw CatalogError(QString::fromUtf8(sqlite3_errmsg(connection)));
    }
}

// The function lives with the connection; defining it again replaces it.
void defineLike(sqlite3 *connection)
{
    check(connection,
          sqlite3_create_function_v2(connection, "VoldexLike", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                     nullptr, voldexLike, nullptr, nullptr, nullptr));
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

void prepare(sqlite3 *connection, Statement &statement, const QString &text, const QString &pattern,
             const QString &indexQuery)
{
    const QByteArray sql = text.toUtf8();
    check(connection, sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &statement.handle, nullptr));
    if (sqlite3_bind_parameter_index(statement.handle, "?1") > 0) {
        check(connection,
              sqlite3_bind_text16(statement.handle, 1, pattern.utf16(), int(pattern.size() * 2), SQLITE_TRANSIENT));
    }
    if (!indexQuery.isEmpty()) {
        check(connection, sqlite3_bind_text16(statement.handle, 2, indexQuery.utf16(), int(indexQuery.size() * 2),
                                              SQLITE_TRANSIENT));
    }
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

// The hits' own columns only, and the rows narrowed by the index where it is asked. Where a
// hit lies (its disk's name, or its archive's row) is looked up once per disk and archive, not
// joined to every row. A pattern that every row matches is not asked about each row.
QString hitStatement(SearchHit::Kind kind, const SearchIndex::Part &part, bool narrowed, bool everything)
{
    QString statement = kind == SearchHit::File
                            ? QStringLiteral("SELECT Files.FileID, Files.FileName, Files.ID FROM Files WHERE %1")
                            : QStringLiteral("SELECT ZipInfo.ItemID, ZipInfo.ItemFileName, ZipInfo.FileID FROM "
                                             "ZipInfo WHERE %1");
    statement = statement.arg((everything ? QStringLiteral("%1.%2 NOT NULL") : QStringLiteral("VoldexLike(?1, %1.%2)"))
                                  .arg(QLatin1String(part.source), QLatin1String(part.column)));
    if (narrowed) {
        statement += QStringLiteral(" AND %1.%2 IN (SELECT rowid FROM %3 WHERE %3 MATCH ?2)")
                         .arg(QLatin1String(part.source), QLatin1String(part.identity), QLatin1String(part.table));
    }
    return statement;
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

const char *const diskPlace = "SELECT ID, DiskName FROM DISKS WHERE ID = ?";
const char *const archivePlace = "SELECT ID, FileName FROM Files WHERE FileID = ?";

// On the catalog file: statements of the engine itself, which match with VoldexLike.
class FileHitSource final : public HitSource
{
public:
    FileHitSource(sqlite3 *connection, const QString &files, const QString &entries, const QString &pattern,
                  const QString &indexQuery)
        : m_connection(connection)
    {
        prepare(connection, m_files, files, pattern, indexQuery);
        prepare(connection, m_entries, entries, pattern, indexQuery);
        for (const auto &[lookup, text] : {std::pair{&m_disks, diskPlace}, std::pair{&m_archives, archivePlace}}) {
            check(connection, sqlite3_prepare_v2(connection, text, -1, &lookup->handle, nullptr));
        }
    }

    bool step(SearchHit::Kind kind) override
    {
        const int result = sqlite3_step(of(kind).handle);
        check(m_connection, result);
        return result == SQLITE_ROW;
    }
    qint64 integer(SearchHit::Kind kind, int column) const override
    {
        return sqlite3_column_int64(kind == SearchHit::File ? m_files.handle : m_entries.handle, column);
    }
    QStringView text(SearchHit::Kind kind, int column) override { return textOf(of(kind).handle, column, m_text); }
    std::optional<std::pair<qint64, QString>> place(SearchHit::Kind kind, qint64 key) override
    {
        sqlite3_stmt *lookup = (kind == SearchHit::File ? m_disks : m_archives).handle;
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
    Statement &of(SearchHit::Kind kind) { return kind == SearchHit::File ? m_files : m_entries; }

    sqlite3 *m_connection;
    Statement m_files;
    Statement m_entries;
    Statement m_disks;
    Statement m_archives;
    QString m_text; // the text read last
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

// The hits' own columns only, on a server with the searched text last, narrowed by ILIKE.
QString serverHitStatement(SearchHit::Kind kind, const SearchIndex::Part &part)
{
    const QString statement =
        kind == SearchHit::File
            ? QStringLiteral("SELECT Files.FileID, Files.FileName, Files.ID, Files.%1 FROM Files "
                             "WHERE Files.%1 ILIKE ? ORDER BY Files.FileID")
            : QStringLiteral("SELECT ZipInfo.ItemID, ZipInfo.ItemFileName, ZipInfo.FileID, ZipInfo.%1 FROM ZipInfo "
                             "WHERE ZipInfo.%1 ILIKE ? ORDER BY ZipInfo.ItemID");
    return statement.arg(QLatin1String(part.column));
}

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
    defineLike(connection);
    const QString indexQuery =
        method == SearchMethod::Best && catalog.hasSearchIndex() ? indexQueryOf(pattern) : QString();
    const bool narrowed = !indexQuery.isEmpty();
    const bool everything = matchesEverything(pattern);
    s.source = std::make_unique<FileHitSource>(
        connection, hitStatement(SearchHit::File, fileColumn, narrowed, everything),
        hitStatement(SearchHit::ZipEntry, entryColumn, narrowed, everything), pattern, indexQuery);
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
