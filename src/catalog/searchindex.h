#pragma once

#include <QString>

#include <functional>

class Catalog;

// The search index: the trigrams of the file names, file notes, archive entry names and entry
// comments, one FTS5 table each, over the rows of Files and ZipInfo as their external content
// (the text itself is not stored again). Triggers on the two tables keep it in the same
// transaction as the rows, whichever program writes them; the tables and their columns are as
// they were, so a program that does not know the index reads and writes the catalog as before.
// The index only says which rows may hold a text; the search checks each of them.
namespace SearchIndex {

// The four index tables: rows by FileID (files) or ItemID (entries), and the column they index.
struct Part
{
    const char *table;
    const char *source;   // Files or ZipInfo
    const char *column;   // the indexed column of the source
    const char *identity; // the source's row identity
};
const Part &fileNames();
const Part &fileNotes();
const Part &entryNames();
const Part &entryNotes();

// How far building the index of an existing catalog has come: rows indexed of all rows.
using Progress = std::function<void(qint64 done, qint64 total)>;

bool exists(const Catalog &catalog);
// Adds the index and its triggers to the catalog and indexes every row, in one transaction,
// telling progress now and then. Throws CatalogError; the catalog is then as it was.
void build(Catalog &catalog, const Progress &progress = {});

} // namespace SearchIndex
