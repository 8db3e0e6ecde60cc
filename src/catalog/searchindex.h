#pragma once

#include "catalog/catalogtransaction.h"

#include <QList>
#include <QString>

#include <functional>

class Catalog;

// The search index: the trigrams of the file names, file notes, archive entry names and entry
// comments, one FTS5 table each, over the rows of Files and ZipInfo as their external content
// (the text itself is not stored again). Triggers on the two tables keep it in the same
// transaction as the rows, whichever program writes them; the tables and their columns are as
// they were, so a program that does not know the index reads and writes the catalog as before.
// Empty text holds no trigram and has no entry. The index only says which rows may hold a text;
// the search checks each of them.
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

// How far building the index of an existing catalog has come, in rows: the rows indexed, then the
// merge of each table counted as a part of its rows, of all of that.
using Progress = std::function<void(qint64 done, qint64 total)>;

bool exists(const Catalog &catalog);
// Adds the index and its triggers to the catalog, indexes every row and merges each table into one
// segment, in one transaction, telling progress now and then. Throws CatalogError; the catalog is
// then as it was.
void build(Catalog &catalog, const Progress &progress = {});

// Merges each table of a catalog file's index into one segment, in one transaction: a search then
// reads one b-tree of trigrams a table, however the rows came in. A table that is one segment
// already is left as it is. Throws CatalogError; the catalog is then as it was.
void mergeAll(Catalog &catalog);

// One transaction that adds many rows, a disk's walk: the rows inserted meanwhile into Files and
// ZipInfo are indexed together by commit(), with one statement per part, not one by one by the
// insert triggers (once a transaction has written to a full-text table, the engine has the table
// write out what it holds at the start of every later statement that can be undone on its own,
// so every row indexed by its insert's trigger cost a write of the index). The batch takes the
// insert triggers away (see Start) and commit() puts them back, inside the batch's transaction:
// another connection never sees the catalog without them, and a batch dropped uncommitted, or a
// crash, undoes the rows and the triggers' removal alike. Rows that were there before may be updated and deleted
// meanwhile, their triggers stay; a row inserted in the batch keeps its name and note until
// commit(), and is not deleted. A table that commit() indexes at least as many rows into as it
// held before is merged into one segment too (a catalog made in one go, or its first large disk,
// ends so), in the same transaction. A catalog without the index gets a plain transaction.
class InsertBatch final
{
    Q_DISABLE_COPY_MOVE(InsertBatch)

public:
    // When the insert triggers are taken away: at once, or at the first rowsComing(), so that a
    // batch which may well insert nothing (the walk of an unchanged diskette) leaves the schema
    // alone and writes nothing at all.
    enum class Start { Now, AtFirstRow };

    explicit InsertBatch(Catalog &catalog, Start start = Start::Now);
    ~InsertBatch();

    // Called before rows are inserted; the first call takes the insert triggers away. Rows inserted
    // before it are indexed one by one by their triggers.
    void rowsComing();

    // Throws CatalogError; the batch's work is then undone when it goes away.
    void commit();

private:
    Catalog &m_catalog;
    CatalogTransaction m_transaction;
    bool m_onFile; // a server keeps its own index in step, and its own cache
    bool m_deferred;
    qint64 m_cacheSize = 0; // the connection's page cache before the batch, given back after it
    // Per source table, its highest identity when rowsComing() took the triggers away; empty
    // while they are in place.
    QList<qint64> m_lastBefore;
};

} // namespace SearchIndex
