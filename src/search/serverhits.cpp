#include "search/serverhits.h"

#include "catalog/statements.h"
#include "search/indexquery.h"
#include "search/likepattern.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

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

// On a server: the rows its trigram index narrows an ILIKE to, each then checked with the
// program's own match, which the searched text is the last column for.
class ServerHitSource final : public HitSource
{
public:
    ServerHitSource(const Catalog &catalog, const QString &files, const QString &entries, const QString &pattern)
        : m_files(CatalogStatements::prepare(catalog, files))
        , m_entries(CatalogStatements::prepare(catalog, entries))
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
    // The place joined to the row stepped to, which the key is the holder of.
    std::optional<std::pair<qint64, QString>> place(SearchHit::Kind kind, qint64) override
    {
        const QSqlQuery &rows = of(kind);
        if (rows.isNull(placeColumn)) {
            return std::nullopt;
        }
        return std::pair(rows.value(placeColumn).toLongLong(), rows.value(placeColumn + 1).toString());
    }

private:
    QSqlQuery &of(SearchHit::Kind kind) { return kind == SearchHit::File ? m_files : m_entries; }

    static constexpr int placeColumn = 3; // and its name next
    QSqlQuery m_files;
    QSqlQuery m_entries;
    LikePattern m_match;
    int m_matched = 0; // the searched text's column, the last of both statements
    QString m_text;
};

// On a server: the rows an ILIKE narrows to, in the order of their rows, each with where it lies
// joined (the disk's ID and name, or the archive's disk ID and file name; NULL when that row is
// gone), so that no hit costs a round trip of its own.
QString serverHitStatement(SearchHit::Kind kind, const SearchIndex::Part &part)
{
    const QString statement =
        kind == SearchHit::File
            ? QStringLiteral("SELECT Files.FileID, Files.FileName, Files.ID, DISKS.ID, DISKS.DiskName, Files.%1 "
                             "FROM Files LEFT JOIN DISKS ON DISKS.ID = Files.ID WHERE ")
            : QStringLiteral("SELECT ZipInfo.ItemID, ZipInfo.ItemFileName, ZipInfo.FileID, Files.ID, Files.FileName, "
                             "ZipInfo.%1 FROM ZipInfo LEFT JOIN Files ON Files.FileID = ZipInfo.FileID WHERE ");
    return statement.arg(QLatin1String(part.column)) +
           QStringLiteral("%1.%2 ILIKE ? ORDER BY ").arg(QLatin1String(part.source), QLatin1String(part.column)) +
           identityOf(part);
}

} // namespace

std::unique_ptr<HitSource> serverHits(const Catalog &catalog, const SearchIndex::Part &files,
                                      const SearchIndex::Part &entries, const QString &pattern)
{
    return std::make_unique<ServerHitSource>(catalog, serverHitStatement(SearchHit::File, files),
                                             serverHitStatement(SearchHit::ZipEntry, entries), pattern);
}
