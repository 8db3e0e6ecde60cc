#pragma once

#include <QStringList>

// The three catalog tables, the fields a catalog must have, and the statements that make an
// empty one. Counters are AUTOINCREMENT so an ID is never handed out twice, even after the
// newest row was deleted.
//
// A table's fields are those every catalog has had from the start, which the statements make;
// the fields added since follow them. Opening a catalog made before an addition adds the field
// (see Catalog), so a catalog is never refused for lacking one, and the earlier program's
// statements, which name only the fields they know, read and write it as before.
namespace Schema {

struct AddedField
{
    const char *name;
    const char *definition; // the type and default ALTER TABLE gives it
};

struct Table
{
    const char *name;
    QStringList fields;
    QList<AddedField> added = {};

    // Every field of a catalog opened today: fields, then the added ones in the order added.
    QStringList allFields() const;
};

const QList<Table> &tables();
const QStringList &createStatements();

// The statement that gives a catalog file its page size, run before its first table is made or
// before it is compacted: 16 KiB pages hold four times the index entries of the engine's default
// 4 KiB, so an add's inserts touch fewer pages. A catalog made with smaller pages opens as it is.
const QString &pageSizeStatement();

} // namespace Schema
