#pragma once

#include "search/searchhits.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

class Catalog;

// The rows the search for duplicates gathers, and those it reads through the catalog's driver.
namespace Duplicates {

// A file or an entry as the pass meets it: its identity (FileID, or ItemID) and what holds it
// (the disk, or the archive's FileID).
struct Row
{
    SearchHit::Kind kind = SearchHit::File;
    qint64 id = 0;
    qint64 holder = 0;
    QString name;
    QString path; // a file's folder; an entry's is its archive's
};

using Key = std::pair<QString, qint64>; // the case-folded name and the size

// The name with the letter case of every character folded.
QString foldedName(const QString &name);
bool isAscii(const QString &text);

// The rows whose key they share with another row. Names of A to Z alone fold as the engine's
// NOCASE does, so their equals are neighbours in the merged order of the two indexes: each run of
// them is whole when the next key comes, and is kept in that order. A name with any other
// character is folded here and gathered by its key.
struct Candidates
{
    QList<std::pair<Key, QList<Row>>> runs; // names of ASCII alone
    QHash<Key, QList<Row>> folded;          // names with other characters
};

// Where an archive lies, asked for once however many of its entries are copies.
struct FilePlace
{
    qint64 disk = 0;
    QString name;
    QString path;
};

// On a server, whose collation the program does not rely on: the rows that may have an equal, each
// gathered by its folded name here, with what their copies need beyond them read in the same
// statement, so that no row costs a round trip of its own.
struct ServerCandidates
{
    QHash<Key, QList<Row>> folded;
    QHash<qint64, quint32> crcs;     // by ItemID, of the entries that have one
    QHash<qint64, FilePlace> places; // by the archive's FileID, of the archives whose row is there
};
ServerCandidates serverCandidateRows(const Catalog &catalog);

// A few letters outside A to Z fold into it (the Kelvin sign into k): the rows of such a key
// that are of A to Z alone, and had no equal of their own, are read again here.
void addAsciiEquals(const Catalog &catalog, const Key &key, QList<Row> &rows);

} // namespace Duplicates
