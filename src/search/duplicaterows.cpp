#include "search/duplicaterows.h"

#include "catalog/statements.h"
#include "search/casefold.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace Duplicates {

QString foldedName(const QString &name)
{
    QList<uint> characters = name.toUcs4();
    for (uint &character : characters) {
        character = foldedCase(character);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), characters.size());
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

Candidates serverCandidateRows(const Catalog &catalog)
{
    static const QString sharedSizes =
        QStringLiteral("WITH sizes AS (SELECT FileSize AS size FROM Files UNION ALL "
                       "SELECT ItemUncompressed FROM ZipInfo), "
                       "shared AS (SELECT size FROM sizes GROUP BY size HAVING count(*) > 1) ");
    static const QList<std::pair<SearchHit::Kind, QString>> statements = {
        {SearchHit::File, sharedSizes + QStringLiteral("SELECT FileName, FileSize, ID, FileID, FilePath FROM Files "
                                                       "WHERE FileSize IN (SELECT size FROM shared)")},
        {SearchHit::ZipEntry,
         sharedSizes + QStringLiteral("SELECT ItemFileName, ItemUncompressed, FileID, ItemID, '' FROM ZipInfo "
                                      "WHERE ItemUncompressed IN (SELECT size FROM shared)")},
    };
    Candidates candidates;
    for (const auto &[kind, statement] : statements) {
        QSqlQuery query = CatalogStatements::prepare(catalog, statement);
        CatalogStatements::execute(query);
        while (query.next()) {
            Row row{kind, query.value(3).toLongLong(), query.value(2).toLongLong(), query.value(0).toString(),
                    query.value(4).toString()};
            candidates.folded[{foldedName(row.name), query.value(1).toLongLong()}].append(std::move(row));
        }
    }
    return candidates;
}

void addAsciiEquals(const Catalog &catalog, const Key &key, QList<Row> &rows)
{
    static const QList<std::pair<SearchHit::Kind, QString>> statements = {
        {SearchHit::File, QStringLiteral("SELECT FileID, ID, FileName, FilePath FROM Files "
                                         "WHERE FileName = ? COLLATE NOCASE AND FileSize = ?")},
        {SearchHit::ZipEntry, QStringLiteral("SELECT ItemID, FileID, ItemFileName, '' FROM ZipInfo "
                                             "WHERE ItemFileName = ? COLLATE NOCASE AND ItemUncompressed = ?")},
    };
    QSet<std::pair<int, qint64>> known;
    for (const Row &row : std::as_const(rows)) {
        known.insert({row.kind, row.id});
    }
    for (const auto &[kind, statement] : statements) {
        QSqlQuery query = CatalogStatements::prepare(catalog, statement);
        query.addBindValue(CatalogStatements::text(key.first));
        query.addBindValue(key.second);
        CatalogStatements::execute(query);
        while (query.next()) {
            Row row{kind, query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toString(),
                    query.value(3).toString()};
            if (!known.contains({row.kind, row.id})) {
                rows.append(std::move(row));
            }
        }
    }
}

} // namespace Duplicates
