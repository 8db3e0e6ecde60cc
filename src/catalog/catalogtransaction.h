#pragma once

#include <QString>
#include <QtGlobal>

class Catalog;

// One unit of catalog work: what is written between construction and commit() is kept; when the
// guard goes away uncommitted (a failure), all of it is undone. Guards nest: an inner guard is a
// savepoint of the outer one, so undoing it leaves the outer work in place.
class CatalogTransaction final
{
    Q_DISABLE_COPY_MOVE(CatalogTransaction)

public:
    explicit CatalogTransaction(Catalog &catalog);
    ~CatalogTransaction();

    // Throws CatalogError when the engine refuses; the work is then undone by the destructor.
    void commit();

private:
    Catalog &m_catalog;
    QString m_savepoint;
    bool m_outermost;
    bool m_open = true;
};
