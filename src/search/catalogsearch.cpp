#include "search/catalogsearch.h"

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "catalog/searchindex.h"
#include "catalog/statements.h"
#include "search/casefold.h"
#include "search/likepattern.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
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

// One prepared statement, finalized with its owner.
struct Statement
{
    sqlite3_stmt *handle = nullptr;
    bool done = false;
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

// Where the hits of one disk or one archive lie: their container's number in the hits, or none
// when the disk or the archive's row is gone (its rows are then no hits).
struct Place
{
    qsizetype container = -1;
    qint64 diskId = 0;
};

} // namespace

// The places of the hits of one kind, each looked up in the catalog once: by a statement that
// reads the disk's ID and the name of the container for a key.
struct Places
{
    Statement lookup;
    QHash<qint64, Place> known;
};

struct HitReader::Statements
{
    sqlite3 *connection = nullptr;
    Statement files;
    Statement entries;
    Places disks;    // by disk ID: the disk's name
    Places archives; // by FileID: the archive's disk and file name
    QString name;    // the text of the row read last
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
    s.connection = connectionOf(catalog);
    defineLike(s.connection);
    const QString pattern = likePatternOf(request);
    const QString indexQuery = method == SearchMethod::Best ? indexQueryOf(pattern) : QString();
    const bool byName = request.field == SearchField::Name;
    const bool narrowed = !indexQuery.isEmpty();
    const bool everything = matchesEverything(pattern);
    prepare(s.connection, s.files,
            hitStatement(SearchHit::File, byName ? SearchIndex::fileNames() : SearchIndex::fileNotes(), narrowed,
                         everything),
            pattern, indexQuery);
    prepare(s.connection, s.entries,
            hitStatement(SearchHit::ZipEntry, byName ? SearchIndex::entryNames() : SearchIndex::entryNotes(), narrowed,
                         everything),
            pattern, indexQuery);

    for (const auto &[places, statement] :
         {std::pair{&s.disks, QByteArrayLiteral("SELECT ID, DiskName FROM DISKS WHERE ID = ?")},
          std::pair{&s.archives, QByteArrayLiteral("SELECT ID, FileName FROM Files WHERE FileID = ?")}}) {
        check(s.connection, sqlite3_prepare_v2(s.connection, statement.constData(), int(statement.size()),
                                               &places->lookup.handle, nullptr));
    }
}

HitReader::~HitReader() = default;

bool HitReader::done() const
{
    return m_statements->files.done && m_statements->entries.done;
}

bool HitReader::read(SearchHits &hits, qsizetype most)
{
    Statements &s = *m_statements;
    const auto placeOf = [&](Places &places, qint64 key) {
        auto place = places.known.find(key);
        if (place == places.known.end()) {
            sqlite3_stmt *lookup = places.lookup.handle;
            check(s.connection, sqlite3_bind_int64(lookup, 1, key));
            const int result = sqlite3_step(lookup);
            check(s.connection, result);
            Place found;
            if (result == SQLITE_ROW) {
                found = {hits.addContainer(textOf(lookup, 1, s.name).toString()), sqlite3_column_int64(lookup, 0)};
            }
            sqlite3_reset(lookup);
            place = places.known.insert(key, found);
        }
        return *place;
    };
    for (qsizetype count = 0; count < most && !done();) {
        Statement &statement = s.files.done ? s.entries : s.files;
        sqlite3_stmt *row = statement.handle;
        const int result = sqlite3_step(row);
        check(s.connection, result);
        if (result == SQLITE_DONE) {
            statement.done = true;
            continue;
        }
        const bool file = &statement == &s.files;
        const qint64 fileId = sqlite3_column_int64(row, file ? 0 : 2);
        const Place place = placeOf(file ? s.disks : s.archives, sqlite3_column_int64(row, 2));
        if (place.container < 0) {
            continue;
        }
        hits.append(file ? SearchHit::File : SearchHit::ZipEntry, textOf(row, 1, s.name), place.container, place.diskId,
                    fileId, file ? 0 : sqlite3_column_int64(row, 0));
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
