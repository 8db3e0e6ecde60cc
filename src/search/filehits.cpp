/*
 * Builds one row statement for files and one for archive entries, and steps through their rows
 * with the pattern checked in the program. The constructor only composes the SQL; rowsOf()
 * prepares it on first use and resets it. A caller sets the parameters with restrict() or pick(),
 * in the form the RowsBy value asked for, then calls step() until it returns false. place() runs
 * statements of its own, so a lookup between two steps leaves the rows where they were.
 */
#include "search/filehits.h"

#include <QStringList>

#include <algorithm>

namespace {

// Whether the pattern is "*" alone (or several): every row matches it.
bool matchesEverything(QStringView pattern)
{
    // An empty pattern is excluded by hand, as all_of() is true of an empty range.
    return !pattern.isEmpty() && std::all_of(pattern.begin(), pattern.end(), [](QChar c) { return c == u'*'; });
}

} // namespace

FileHitSource::FileHitSource(sqlite3 *connection, const SearchIndex::Part &files, const SearchIndex::Part &entries,
                             const QString &pattern, RowsBy rowsBy)
    : m_connection(connection)
    , m_match(pattern)
    , m_everything(matchesEverything(pattern))
{
    QStringList parameters;
    for (int at = 1; at <= rowsPicked; ++at) {
        parameters.append(QLatin1Char('?') + QString::number(at));
    }
    for (const auto &[kind, part] : {std::pair{SearchHit::File, &files}, std::pair{SearchHit::ZipEntry, &entries}}) {
        const QString identity = identityOf(*part);
        // The names compared as the name indexes order them, so that the engine reads a range
        // of one of them.
        const QString name = QLatin1String(part->source) + QLatin1Char('.') + QLatin1String(part->column) +
                             QStringLiteral(" COLLATE NOCASE");
        // Only the IN list needs ORDER BY to promise identity order. BETWEEN includes both bounds,
        // while a range of names leaves out its upper one.
        const QString rows = rowsBy == RowsBy::Identities
                                 ? QString(identity + QStringLiteral(" IN (") + parameters.join(QStringLiteral(", ")) +
                                           QStringLiteral(") ORDER BY ") + identity)
                             : rowsBy == RowsBy::Names
                                 ? QString(name + QStringLiteral(" >= ?1 AND ") + name + QStringLiteral(" < ?2"))
                                 : QString(identity + QStringLiteral(" BETWEEN ?1 AND ?2"));
        m_rowsText[kind] = hitStatement(kind, *part, rows);
    }
}

void FileHitSource::restrict(SearchHit::Kind kind, qint64 from, qint64 to)
{
    EngineStatement &rows = rowsOf(kind);
    rows.bind(1, from);
    rows.bind(2, to);
}

void FileHitSource::restrict(SearchHit::Kind kind, const QString &low, const QString &high)
{
    EngineStatement &rows = rowsOf(kind);
    rows.bind(1, low);
    rows.bind(2, high);
}

void FileHitSource::pick(SearchHit::Kind kind, const qint64 *identities, qsizetype count)
{
    EngineStatement &rows = rowsOf(kind);
    for (int at = 0; at < rowsPicked; ++at) {
        if (at < count) {
            rows.bind(at + 1, identities[at]);
        } else {
            // NULL in an IN list matches no row: with 3 identities, parameters 4 to 64 are cleared
            // of what an earlier, fuller pick left there.
            rows.bindNull(at + 1);
        }
    }
}

bool FileHitSource::step(SearchHit::Kind kind)
{
    EngineStatement &rows = m_rows[kind];
    while (rows.step()) {
        const char *text = rows.text(3);
        // Column 3 is the searched text; a row where it is NULL is skipped, even for "*".
        if (text && (m_everything || m_match.matchesUtf8(QByteArrayView(text, rows.bytes(3))))) {
            return true;
        }
    }
    return false;
}

std::optional<std::pair<qint64, QString>> FileHitSource::place(SearchHit::Kind kind, qint64 key)
{
    EngineStatement &lookup = m_places[kind];
    if (!lookup.isPrepared()) {
        lookup.prepare(m_connection, kind == SearchHit::File ? diskPlace : archivePlace);
    }
    lookup.bind(1, key);
    std::optional<std::pair<qint64, QString>> found;
    if (lookup.step()) {
        found.emplace(lookup.integer(0), lookup.string(1, m_text).toString());
    }
    // The row is copied out before the reset, which readies the statement for the next key.
    lookup.reset();
    return found;
}

EngineStatement &FileHitSource::rowsOf(SearchHit::Kind kind)
{
    EngineStatement &rows = m_rows[kind];
    if (!rows.isPrepared()) {
        rows.prepare(m_connection, m_rowsText[kind].toUtf8());
    }
    rows.reset();
    return rows;
}
