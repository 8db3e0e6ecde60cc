#include "search/catalogsearch.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogerror.h"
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

#include <array>
#include <memory>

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

sqlite3 *connectionOf(const Catalog &catalog)
{
    const QVariant handle = catalog.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        throw CatalogError(QStringLiteral("The catalog engine cannot match search patterns"));
    }
    return *static_cast<sqlite3 *const *>(handle.constData());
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

// The rows of one of the two hit statements, stepped one at a time, with the columns
// hitStatement() names.
class HitRows
{
public:
    virtual ~HitRows() = default;
    // Moves to the next row; false once there is none.
    virtual bool step() = 0;
    virtual qint64 integer(int column) const = 0;
    // The text stays valid until the next step.
    virtual QStringView text(int column) const = 0;

    bool done = false;
};

// On the catalog file: a statement of the engine itself, which matches with VoldexLike.
class FileHitRows final : public HitRows
{
public:
    FileHitRows(sqlite3 *connection, const QString &text, const QString &pattern, const QString &indexQuery)
        : m_connection(connection)
    {
        const QByteArray sql = text.toUtf8();
        check(connection, sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &m_handle, nullptr));
        check(connection, sqlite3_bind_text16(m_handle, 1, pattern.utf16(), int(pattern.size() * 2), SQLITE_TRANSIENT));
        if (!indexQuery.isEmpty()) {
            check(connection,
                  sqlite3_bind_text16(m_handle, 2, indexQuery.utf16(), int(indexQuery.size() * 2), SQLITE_TRANSIENT));
        }
    }
    ~FileHitRows() override { sqlite3_finalize(m_handle); }
    Q_DISABLE_COPY_MOVE(FileHitRows)

    bool step() override
    {
        const int result = sqlite3_step(m_handle);
        check(m_connection, result);
        return result == SQLITE_ROW;
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_handle, column); }
    QStringView text(int column) const override
    {
        const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(m_handle, column));
        return text ? QStringView(text, sqlite3_column_bytes16(m_handle, column) / 2) : QStringView();
    }

private:
    sqlite3 *m_connection;
    sqlite3_stmt *m_handle = nullptr;
};

// On a server: the rows its trigram index narrows an ILIKE to, each then checked with the
// program's own match, which the searched text is the last column for.
class ServerHitRows final : public HitRows
{
public:
    ServerHitRows(const Catalog &catalog, const QString &text, const QString &pattern)
        : m_query(CatalogStatements::prepare(catalog, text))
        , m_match(pattern)
    {
        m_query.addBindValue(serverPatternOf(pattern));
        CatalogStatements::execute(m_query);
        m_matched = m_query.record().count() - 1;
    }

    bool step() override
    {
        while (m_query.next()) {
            if (m_match.matches(m_query.value(m_matched).toString())) {
                m_texts.clear();
                return true;
            }
        }
        return false;
    }
    qint64 integer(int column) const override { return m_query.value(column).toLongLong(); }
    QStringView text(int column) const override
    {
        auto kept = m_texts.find(column);
        if (kept == m_texts.end()) {
            kept = m_texts.insert(column, m_query.value(column).toString());
        }
        return *kept;
    }

private:
    QSqlQuery m_query;
    LikePattern m_match;
    int m_matched = 0;
    mutable QHash<int, QString> m_texts;
};

// The hits' own columns only, on a server with the searched text last, narrowed by ILIKE.
QString serverHitStatement(SearchHit::Kind kind, const SearchIndex::Part &part)
{
    const QString statement =
        kind == SearchHit::File
            ? QStringLiteral("SELECT Files.FileID, Files.FileName, Files.ID, Files.%1 FROM Files "
                             "JOIN DISKS ON DISKS.ID = Files.ID WHERE Files.%1 ILIKE ? ORDER BY Files.FileID")
            : QStringLiteral("SELECT ZipInfo.ItemID, ZipInfo.ItemFileName, Files.FileID, Files.ID, Files.FileName, "
                             "ZipInfo.%1 FROM ZipInfo JOIN Files ON Files.FileID = ZipInfo.FileID "
                             "WHERE ZipInfo.%1 ILIKE ? ORDER BY ZipInfo.ItemID");
    return statement.arg(QLatin1String(part.column));
}

// The hits' own columns only, and the rows narrowed by the index where it is asked; the names of
// disks and archives, shared by many hits, are kept once each.
QString hitStatement(SearchHit::Kind kind, const SearchIndex::Part &part, bool narrowed)
{
    QString statement = kind == SearchHit::File
                            ? QStringLiteral("SELECT Files.FileID, Files.FileName, Files.ID FROM Files "
                                             "JOIN DISKS ON DISKS.ID = Files.ID WHERE VoldexLike(?1, Files.%1)")
                            : QStringLiteral("SELECT ZipInfo.ItemID, ZipInfo.ItemFileName, Files.FileID, Files.ID, "
                                             "Files.FileName FROM ZipInfo JOIN Files ON Files.FileID = ZipInfo.FileID "
                                             "WHERE VoldexLike(?1, ZipInfo.%1)");
    statement = statement.arg(QLatin1String(part.column));
    if (narrowed) {
        statement += QStringLiteral(" AND %1.%2 IN (SELECT rowid FROM %3 WHERE %3 MATCH ?2)")
                         .arg(QLatin1String(part.source), QLatin1String(part.identity), QLatin1String(part.table));
    }
    return statement;
}

} // namespace

struct HitReader::Statements
{
    std::unique_ptr<HitRows> files;
    std::unique_ptr<HitRows> entries;
    QHash<qint64, qsizetype> disks;    // disk ID: its name's number in the hits
    QHash<qint64, qsizetype> archives; // FileID: the same
    QHash<qint64, QString> diskNames;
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
        for (qsizetype at = runStart; at + 3 <= i; ++at) {
            QString trigram = pattern.mid(at, 3).toString().toLower();
            if (!trigrams.contains(trigram)) {
                trigrams.append(std::move(trigram));
            }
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
        s.files = std::make_unique<ServerHitRows>(catalog, serverHitStatement(SearchHit::File, fileColumn), pattern);
        s.entries =
            std::make_unique<ServerHitRows>(catalog, serverHitStatement(SearchHit::ZipEntry, entryColumn), pattern);
    } else {
        sqlite3 *connection = connectionOf(catalog);
        defineLike(connection);
        const QString indexQuery =
            method == SearchMethod::Best && catalog.hasSearchIndex() ? indexQueryOf(pattern) : QString();
        const bool narrowed = !indexQuery.isEmpty();
        s.files = std::make_unique<FileHitRows>(connection, hitStatement(SearchHit::File, fileColumn, narrowed),
                                                pattern, indexQuery);
        s.entries = std::make_unique<FileHitRows>(connection, hitStatement(SearchHit::ZipEntry, entryColumn, narrowed),
                                                  pattern, indexQuery);
    }

    QSqlQuery disks = CatalogStatements::prepare(catalog, QStringLiteral("SELECT ID, DiskName FROM DISKS"));
    CatalogStatements::execute(disks);
    while (disks.next()) {
        s.diskNames.insert(disks.value(0).toLongLong(), disks.value(1).toString());
    }
}

HitReader::~HitReader() = default;

bool HitReader::done() const
{
    return m_statements->files->done && m_statements->entries->done;
}

bool HitReader::read(SearchHits &hits, qsizetype most)
{
    Statements &s = *m_statements;
    const auto container = [&hits](QHash<qint64, qsizetype> &known, qint64 id, const auto &name) {
        auto place = known.find(id);
        if (place == known.end()) {
            place = known.insert(id, hits.addContainer(name()));
        }
        return *place;
    };
    for (qsizetype count = 0; count < most && !done(); ++count) {
        HitRows &rows = s.files->done ? *s.entries : *s.files;
        if (!rows.step()) {
            rows.done = true;
            --count;
            continue;
        }
        if (&rows == s.files.get()) {
            const qint64 diskId = rows.integer(2);
            hits.append(SearchHit::File, rows.text(1),
                        container(s.disks, diskId, [&] { return s.diskNames.value(diskId); }), diskId, rows.integer(0),
                        0);
        } else {
            const qint64 fileId = rows.integer(2);
            hits.append(SearchHit::ZipEntry, rows.text(1),
                        container(s.archives, fileId, [&] { return rows.text(4).toString(); }), rows.integer(3), fileId,
                        rows.integer(0));
        }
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
