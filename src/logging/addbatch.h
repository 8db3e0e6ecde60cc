#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <memory>

class Catalog;
class CatalogTransaction;

// Many adds in one transaction of the catalog, each add a savepoint of it (its own transaction
// nests), the transaction committed every few hundred adds or few seconds: each add pays the
// engine's cost of a transaction (its journal, the syncs) only once a batch, and a kill still
// leaves every add either wholly recorded or absent, losing at most the adds since the last commit.
class AddBatch final
{
    Q_DISABLE_COPY_MOVE(AddBatch)

public:
    explicit AddBatch(Catalog &catalog, int addsAtMost = 200, qint64 msAtMost = 3000);
    // Undoes the adds since the last commit, as a transaction dropped uncommitted does.
    ~AddBatch();

    // Before each add: opens the batch's transaction when none is open.
    void beginAdd();
    // After each add, gone through or not: commits when the batch is full or old enough. Returns
    // whether it committed. Throws CatalogError; the batch's adds are then undone.
    bool endAdd();
    // Commits the adds of the batch open; true when there were any. Throws CatalogError.
    bool commit();

private:
    Catalog &m_catalog;
    int m_addsAtMost;
    qint64 m_msAtMost;
    std::unique_ptr<CatalogTransaction> m_transaction;
    int m_adds = 0;
    QElapsedTimer m_since;
};
