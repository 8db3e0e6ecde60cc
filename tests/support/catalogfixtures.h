#pragma once

#include "catalog/catalog.h"
#include "catalog/records.h"
#include "catalog/schema.h"
#include "catalog/searchindex.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QVariant>

// Catalog rows for tests. Header-only, so only the tests that link the catalog use it.

// Writes a ZipInfo row with bound values; the test fails when the engine refuses it.
inline qint64 addZipEntry(Catalog &catalog, const ZipEntryRecord &entry)
{
    QSqlQuery query(catalog.database());
    query.prepare(QStringLiteral("INSERT INTO ZipInfo (FileID, ItemFileName, ItemDate, ItemTime, ItemCompressed, "
                                 "ItemUncompressed, ItemMethod, ItemComments, FoundOnUpdate, ItemCRC) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // A null QString would go in as NULL; the text fields hold empty text instead.
    const auto text = [](const QString &value) { return QVariant(value.isNull() ? QStringLiteral("") : value); };
    for (const QVariant &value :
         {QVariant(entry.FileID), text(entry.ItemFileName), text(entry.ItemDate), text(entry.ItemTime),
          QVariant(entry.ItemCompressed), QVariant(entry.ItemUncompressed), text(entry.ItemMethod),
          text(entry.ItemComments), QVariant(entry.FoundOnUpdate ? 1 : 0),
          entry.ItemCRC ? QVariant(qint64(*entry.ItemCRC)) : QVariant(QMetaType::fromType<qint64>())}) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
    }
    return query.lastInsertId().toLongLong();
}

inline QList<const SearchIndex::Part *> searchIndexParts()
{
    return {&SearchIndex::fileNames(), &SearchIndex::fileNotes(), &SearchIndex::entryNames(),
            &SearchIndex::entryNotes()};
}

// How many segments each table of the search index is in, in the order of searchIndexParts(): an
// index written in several goes is several b-trees of trigrams until they are merged.
inline QList<int> indexSegments(const Catalog &catalog)
{
    QList<int> segments;
    for (const SearchIndex::Part *part : searchIndexParts()) {
        QSqlQuery query(catalog.database());
        if (!query.exec(QStringLiteral("SELECT count(DISTINCT segid) FROM %1_idx").arg(QLatin1String(part->table))) ||
            !query.next()) {
            QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
            return {};
        }
        segments.append(query.value(0).toInt());
    }
    return segments;
}

// The rows each table of the search index names for a full-text query, one line a table.
inline QStringList indexHits(const Catalog &catalog, const QString &match)
{
    QStringList lines;
    for (const SearchIndex::Part *part : searchIndexParts()) {
        QSqlQuery query(catalog.database());
        query.prepare(
            QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ? ORDER BY rowid").arg(QLatin1String(part->table)));
        query.addBindValue(match);
        if (!query.exec()) {
            QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
        }
        QStringList rows{QLatin1String(part->table)};
        while (query.next()) {
            rows.append(query.value(0).toString());
        }
        lines.append(rows.join(QLatin1Char(' ')));
    }
    return lines;
}

// The search index agrees with its rows: the engine compares every indexed trigram with the text
// of the rows themselves, and fails when one is missing or left over.
inline void verifyIndexInStep(const Catalog &catalog)
{
    for (const SearchIndex::Part *part : searchIndexParts()) {
        QSqlQuery check(catalog.database());
        QVERIFY2(check.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)")
                                .arg(QLatin1String(part->table))),
                 qPrintable(part->table + QLatin1Char(' ') + check.lastError().text()));
    }
}

// Every row of every table as a line of text, in counter order: two catalogs hold the same rows
// when their dumps are equal.
inline QStringList dumpRows(const Catalog &catalog)
{
    QStringList lines;
    for (const Schema::Table &table : Schema::tables()) {
        const QStringList fields = table.allFields();
        QSqlQuery query(catalog.database());
        query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                       .arg(fields.join(QStringLiteral(", ")), QLatin1String(table.name), fields.first()));
        while (query.next()) {
            QStringList values{QLatin1String(table.name)};
            for (int field = 0; field < fields.size(); ++field) {
                values.append(query.isNull(field) ? QString() : query.value(field).toString());
            }
            lines.append(values.join(QLatin1Char('|')));
        }
    }
    return lines;
}

inline QStringList dumpRows(const QString &catalogPath)
{
    return dumpRows(*Catalog::open(catalogPath));
}
