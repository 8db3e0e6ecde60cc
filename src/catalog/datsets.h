#pragma once

#include <QList>
#include <QString>

#include <optional>

class Catalog;

// The DAT sets the catalog holds (the preservation sets' lists of what each game's files are,
// by size and checksum) and the statements of their two tables. Failures throw CatalogError.

struct DatHeader
{
    QString name;
    QString description;
    QString version;
    QString author;
};

// One rom of a game as its DAT lists it: sums in lowercase hexadecimal, empty where the DAT gives
// none; the status as written ("baddump", "nodump", "verified"; empty for a good dump).
struct DatRom
{
    QString game;
    QString name;
    std::optional<qint64> size;
    QString crc32;
    QString md5;
    QString sha1;
    QString status;
};

struct DatSetRecord
{
    qint64 SetID = 0;
    DatHeader header;
    qint64 roms = 0;
};

namespace DatSets {

// The step that adds the two tables (DatSets, DatRoms) to a catalog without them, made in the
// transaction of the catalog's other additions.
bool tablesPresent(const Catalog &catalog);
void addTables(Catalog &catalog);

// The set with the header's name made anew with these roms, in one transaction: a set of that
// name held before, whatever its version, goes with its roms. Returns the set's ID.
qint64 replaceSet(Catalog &catalog, const DatHeader &header, const QList<DatRom> &roms);
QList<DatSetRecord> sets(const Catalog &catalog);
// The roms of the set in the order its DAT listed them.
QList<DatRom> roms(const Catalog &catalog, qint64 setId);

} // namespace DatSets
