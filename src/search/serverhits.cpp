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

} // namespace

std::unique_ptr<HitSource> serverHits(const Catalog &catalog, const SearchIndex::Part &files,
                                      const SearchIndex::Part &entries, const QString &pattern)
{
    return std::make_unique<ServerHitSource>(catalog, serverHitStatement(SearchHit::File, files),
                                             serverHitStatement(SearchHit::ZipEntry, entries), pattern);
}
