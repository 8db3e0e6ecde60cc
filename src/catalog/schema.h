#pragma once

#include <QStringList>

// The three catalog tables, the fields a catalog must have, and the statements that make an
// empty one. Counters are AUTOINCREMENT so an ID is never handed out twice, even after the
// newest row was deleted.
namespace Schema {

struct Table
{
    const char *name;
    QStringList fields;
};

const QList<Table> &tables();
const QStringList &createStatements();

} // namespace Schema
