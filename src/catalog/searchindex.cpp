#include "catalog/searchindex.h"

#include "catalog/catalog.h"
#include "catalog/catalogtransaction.h"
#include "catalog/statements.h"

#include <QSqlQuery>
#include <QVariant>

namespace SearchIndex {

namespace {

constexpr qint64 rowsPerStep = 50000;

const QList<const Part *> &parts()
{
    static const QList<const Part *> all = {&fileNames(), &fileNotes(), &entryNames(), &entryNotes()};
    return all;
}

// detail=none keeps only which rows hold a trigram, not where: the search asks for rows holding
// every trigram of a run and checks the rows themselves, so positions would only make the index
// larger. Letter case is folded for A to Z; the search narrows by no other letter.
QString createTable(const Part &part)
{
    return QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='%4', "
                          "tokenize='trigram case_sensitive 0', detail=none, columnsize=0)")
        .arg(QLatin1String(part.table), QLatin1String(part.column), QLatin1String(part.source),
             QLatin1String(part.identity));
}

QString indexNew(const Part &part)
{
    return QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.%3, new.%2);")
        .arg(QLatin1String(part.table), QLatin1String(part.column), QLatin1String(part.identity));
}

// An external content index forgets a row by being told the text it indexed.
QString forgetOld(const Part &part)
{
    return QStringLiteral("INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', old.%3, old.%2);")
        .arg(QLatin1String(part.table), QLatin1String(part.column), QLatin1String(part.identity));
}

// Per source table: a trigger for inserts and one for deletes covering both of its parts, and one
// per part for updates of its column (or of the row's identity), so that the update's marking of
// every row found again touches no index.
QStringList triggers(const QString &source, const Part &name, const Part &note)
{
    return {
        QStringLiteral("CREATE TRIGGER %1SearchInsert AFTER INSERT ON %1 BEGIN %2 %3 END")
            .arg(source, indexNew(name), indexNew(note)),
        QStringLiteral("CREATE TRIGGER %1SearchDelete AFTER DELETE ON %1 BEGIN %2 %3 END")
            .arg(source, forgetOld(name), forgetOld(note)),
        QStringLiteral("CREATE TRIGGER %1Update AFTER UPDATE OF %2, %3 ON %4 BEGIN %5 %6 END")
            .arg(QLatin1String(name.table), QLatin1String(name.identity), QLatin1String(name.column), source,
                 forgetOld(name), indexNew(name)),
        QStringLiteral("CREATE TRIGGER %1Update AFTER UPDATE OF %2, %3 ON %4 BEGIN %5 %6 END")
            .arg(QLatin1String(note.table), QLatin1String(note.identity), QLatin1String(note.column), source,
                 forgetOld(note), indexNew(note)),
    };
}

// Indexes the rows of part's source a range of rowsPerStep identities at a time.
void fill(Catalog &catalog, const Part &part, qint64 &done, qint64 total, const Progress &progress)
{
    const auto bound = [&](const char *which) {
        return CatalogStatements::number(
            catalog, QStringLiteral("SELECT coalesce(%1(%2), 0) FROM %3")
                         .arg(QLatin1String(which), QLatin1String(part.identity), QLatin1String(part.source)));
    };
    const qint64 last = bound("max");
    QSqlQuery step = CatalogStatements::prepare(
        catalog, QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT %3, %2 FROM %4 WHERE %3 > ? AND %3 <= ?")
                     .arg(QLatin1String(part.table), QLatin1String(part.column), QLatin1String(part.identity),
                          QLatin1String(part.source)));
    for (qint64 after = bound("min") - 1; after < last; after += rowsPerStep) {
        step.bindValue(0, after);
        step.bindValue(1, after + rowsPerStep);
        CatalogStatements::execute(step);
        done += step.numRowsAffected();
        if (progress) {
            progress(done, total);
        }
    }
}

} // namespace

const Part &fileNames()
{
    static const Part part{"SearchFileNames", "Files", "FileName", "FileID"};
    return part;
}

const Part &fileNotes()
{
    static const Part part{"SearchFileNotes", "Files", "FileDesc", "FileID"};
    return part;
}

const Part &entryNames()
{
    static const Part part{"SearchEntryNames", "ZipInfo", "ItemFileName", "ItemID"};
    return part;
}

const Part &entryNotes()
{
    static const Part part{"SearchEntryNotes", "ZipInfo", "ItemComments", "ItemID"};
    return part;
}

bool exists(const Catalog &catalog)
{
    QSqlQuery query = CatalogStatements::prepare(
        catalog, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name IN (?, ?, ?, ?)"));
    for (const Part *part : parts()) {
        query.addBindValue(QLatin1String(part->table));
    }
    CatalogStatements::execute(query);
    return query.next() && query.value(0).toInt() == parts().size();
}

void build(Catalog &catalog, const Progress &progress)
{
    CatalogTransaction transaction(catalog);
    QStringList statements;
    for (const Part *part : parts()) {
        statements.append(createTable(*part));
    }
    statements += triggers(QStringLiteral("Files"), fileNames(), fileNotes());
    statements += triggers(QStringLiteral("ZipInfo"), entryNames(), entryNotes());
    for (const QString &statement : statements) {
        CatalogStatements::run(catalog, statement);
    }
    const qint64 total = 2 * (CatalogStatements::number(catalog, QStringLiteral("SELECT count(*) FROM Files")) +
                              CatalogStatements::number(catalog, QStringLiteral("SELECT count(*) FROM ZipInfo")));
    qint64 done = 0;
    for (const Part *part : parts()) {
        fill(catalog, *part, done, total, progress);
    }
    transaction.commit();
}

} // namespace SearchIndex
