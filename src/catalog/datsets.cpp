/*
 * Keeps DAT sets in two tables, one row per set in DatSets and one per rom in DatRoms, joined by
 * SetID, and reads them back as records. The tables must exist before replaceSet(), sets() or
 * roms() is called; tablesPresent() tells whether they do and addTables() makes them. No foreign
 * key ties the two, so code that removes a set has to remove its roms itself. RomID carries the
 * order in which the roms were inserted, and roms() reads them back by it.
 */
#include "catalog/datsets.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/catalogtransaction.h"
#include "catalog/statements.h"

#include <QVariant>

using CatalogStatements::execute;
using CatalogStatements::prepare;
using CatalogStatements::run;
using CatalogStatements::text;

namespace {

// Made with the tables, so the server tells their presence as a file does.
const QString romsIndex = QStringLiteral("DatRomsBySet");

// An invalid QVariant is bound as NULL, so a checksum that is not given is stored as NULL rather
// than as empty text.
QVariant nullable(const QString &value)
{
    return value.isEmpty() ? QVariant() : QVariant(value);
}

} // namespace

namespace DatSets {

// Asks for the index on DatRoms, which addTables() makes last: where it is found, both tables were
// made before it.
bool tablesPresent(const Catalog &catalog)
{
    return catalog.engine().countIndexes(catalog, {romsIndex}) == 1;
}

// Begins no transaction of its own. Each statement passes over what exists already, so a repeated
// call changes nothing.
void addTables(Catalog &catalog)
{
    run(catalog, QStringLiteral("CREATE TABLE IF NOT EXISTS DatSets ("
                                " SetID INTEGER PRIMARY KEY AUTOINCREMENT,"
                                " SetName TEXT NOT NULL,"
                                " SetDescription TEXT NOT NULL DEFAULT '',"
                                " SetVersion TEXT NOT NULL DEFAULT '',"
                                " SetAuthor TEXT NOT NULL DEFAULT '')"));
    // Sums in lowercase hexadecimal, NULL where the DAT gives none; RomSize NULL likewise.
    run(catalog, QStringLiteral("CREATE TABLE IF NOT EXISTS DatRoms ("
                                " RomID INTEGER PRIMARY KEY AUTOINCREMENT,"
                                " SetID INTEGER NOT NULL,"
                                " GameName TEXT NOT NULL,"
                                " RomName TEXT NOT NULL,"
                                " RomSize INTEGER,"
                                " RomCRC32 TEXT,"
                                " RomMD5 TEXT,"
                                " RomSHA1 TEXT,"
                                " RomStatus TEXT NOT NULL DEFAULT '')"));
    // Not unique: one set per name is kept by replaceSet(), which deletes by name before it
    // inserts.
    run(catalog, QStringLiteral("CREATE INDEX IF NOT EXISTS DatSetsByName ON DatSets (SetName)"));
    // SetID leads, so the roms of one set lie together, already in the RomID order that roms()
    // asks for. The name comes from the constant tablesPresent() looks up; the two must stay the
    // same.
    run(catalog, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON DatRoms (SetID, RomID)").arg(romsIndex));
}

// Deletes and inserts rather than updates, so the set gets a new SetID, and an ID kept from before
// the call no longer finds it.
qint64 replaceSet(Catalog &catalog, const DatHeader &header, const QList<DatRom> &roms)
{
    CatalogTransaction transaction(catalog);
    // Must run before the delete from DatSets: the subquery finds the roms through the set's row,
    // and with that row gone they would stay behind without a set.
    run(catalog, QStringLiteral("DELETE FROM DatRoms WHERE SetID IN (SELECT SetID FROM DatSets WHERE SetName = ?)"),
        {text(header.name)});
    run(catalog, QStringLiteral("DELETE FROM DatSets WHERE SetName = ?"), {text(header.name)});
    QSqlQuery set = prepare(catalog, QStringLiteral("INSERT INTO DatSets (SetName, SetDescription, SetVersion, "
                                                    "SetAuthor) VALUES (?, ?, ?, ?)"));
    // Values are bound by position, so this order has to follow the column list above.
    for (const QString &value : {header.name, header.description, header.version, header.author}) {
        set.addBindValue(text(value));
    }
    execute(set);
    const qint64 setId = set.lastInsertId().toLongLong();
    // Prepared once and executed for each rom. All eight positions are bound again on each pass,
    // so nothing of the previous rom carries over.
    QSqlQuery insert = prepare(catalog, QStringLiteral("INSERT INTO DatRoms (SetID, GameName, RomName, RomSize, "
                                                       "RomCRC32, RomMD5, RomSHA1, RomStatus) "
                                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const DatRom &rom : roms) {
        insert.bindValue(0, setId);
        insert.bindValue(1, text(rom.game));
        insert.bindValue(2, text(rom.name));
        // A size of 0 is stored as 0; only an absent size becomes NULL.
        insert.bindValue(3, rom.size ? QVariant(*rom.size) : QVariant());
        insert.bindValue(4, nullable(rom.crc32));
        insert.bindValue(5, nullable(rom.md5));
        insert.bindValue(6, nullable(rom.sha1));
        insert.bindValue(7, text(rom.status));
        execute(insert);
    }
    transaction.commit();
    return setId;
}

QList<DatSetRecord> sets(const Catalog &catalog)
{
    // Counting in a subquery keeps a set without roms in the list, with a count of 0.
    QSqlQuery query = prepare(catalog, QStringLiteral("SELECT SetID, SetName, SetDescription, SetVersion, SetAuthor, "
                                                      "(SELECT count(*) FROM DatRoms WHERE DatRoms.SetID = "
                                                      "DatSets.SetID) FROM DatSets ORDER BY SetID"));
    execute(query);
    QList<DatSetRecord> result;
    while (query.next()) {
        result.append({query.value(0).toLongLong(),
                       {query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                        query.value(4).toString()},
                       query.value(5).toLongLong()});
    }
    return result;
}

// A setId that has no roms gives an empty list, the same as a set that is not there.
QList<DatRom> roms(const Catalog &catalog, qint64 setId)
{
    CatalogStatements::RowStatement query(
        catalog, QStringLiteral("SELECT GameName, RomName, RomSize, RomCRC32, RomMD5, RomSHA1, RomStatus, "
                                "RomSize IS NULL FROM DatRoms WHERE SetID = ? ORDER BY RomID"));
    query.bind(0, setId);
    query.select();
    QList<DatRom> result;
    while (query.next()) {
        // Column 7 is the engine's own answer to whether RomSize is NULL, which keeps an unknown
        // size (nullopt) apart from a stored 0.
        result.append({query.string(0), query.string(1),
                       query.number(7) != 0 ? std::nullopt : std::optional<qint64>(query.number(2)), query.string(3),
                       query.string(4), query.string(5), query.string(6)});
    }
    return result;
}

} // namespace DatSets
