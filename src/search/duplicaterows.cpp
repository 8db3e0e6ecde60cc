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

ServerCandidates serverCandidateRows(const Catalog &catalog)
{
    // A row is kept when another of its size may fold to its name: a name of ASCII alone folds as
    // lower() in "C" does, so it needs an equal there (the rows are counted by a hash of that, and
    // a row another shares the hash with only by chance is folded here and found alone) or a name
    // of its size with other characters; such a name is kept whenever its size is shared.
    static const QString candidates = QStringLiteral(
        "WITH named AS (SELECT 0 AS kind, FileID AS id, ID AS holder, FileName AS name, FilePath AS folder, "
        "FileSize AS size, NULL::bigint AS crc FROM Files UNION ALL "
        "SELECT 1, ItemID, FileID, ItemFileName, '', ItemUncompressed, ItemCRC FROM ZipInfo), "
        "keyed AS (SELECT named.*, CASE WHEN octet_length(name) = char_length(name) "
        "THEN hashtext(lower(name COLLATE \"C\")) END AS ascii FROM named), "
        "counted AS (SELECT keyed.*, count(*) OVER (PARTITION BY size, ascii) AS equals, "
        "count(*) OVER (PARTITION BY size) AS sized, count(ascii) OVER (PARTITION BY size) AS asciiSized "
        "FROM keyed) "
        "SELECT kind, id, holder, name, folder, size, crc FROM counted "
        "WHERE sized > 1 AND (ascii IS NULL OR equals > 1 OR asciiSized < sized)");
    QSqlQuery query = CatalogStatements::prepare(catalog, candidates);
    CatalogStatements::execute(query);
    ServerCandidates found;
    QSet<qint64> archives;
    while (query.next()) {
        const auto kind = query.value(0).toInt() == 0 ? SearchHit::File : SearchHit::ZipEntry;
        Row row{kind, query.value(1).toLongLong(), query.value(2).toLongLong(), query.value(3).toString(),
                query.value(4).toString()};
        if (kind == SearchHit::ZipEntry) {
            if (!query.isNull(6)) {
                found.crcs.insert(row.id, quint32(query.value(6).toLongLong()));
            }
            archives.insert(row.holder);
        }
        found.folded[{foldedName(row.name), query.value(5).toLongLong()}].append(std::move(row));
    }
    // Where the entries' archives lie, asked for all of them at once.
    QStringList fileIds;
    for (const qint64 fileId : std::as_const(archives)) {
        fileIds.append(QString::number(fileId));
    }
    QSqlQuery places = CatalogStatements::prepare(
        catalog, QStringLiteral("SELECT FileID, ID, FileName, FilePath FROM Files WHERE FileID = ANY(?::bigint[])"));
    places.addBindValue(QString(QLatin1Char('{') + fileIds.join(QLatin1Char(',')) + QLatin1Char('}')));
    CatalogStatements::execute(places);
    while (places.next()) {
        found.places.insert(places.value(0).toLongLong(),
                            {places.value(1).toLongLong(), places.value(2).toString(), places.value(3).toString()});
    }
    return found;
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
