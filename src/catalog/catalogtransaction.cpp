#include "catalog/catalogtransaction.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/serverengine.h"
#include "catalog/statements.h"

#include <QSqlQuery>

namespace {

QString newSavepointName()
{
    // Nested guards need distinct names; one program thread uses the catalog.
    static quint64 counter = 0;
    return QStringLiteral("work%1").arg(++counter);
}

} // namespace

CatalogTransaction::CatalogTransaction(Catalog &catalog)
    : m_catalog(catalog)
    , m_savepoint(newSavepointName())
    , m_outermost(catalog.m_openWork == 0)
{
    CatalogStatements::run(m_catalog, m_catalog.engine().openWork(m_savepoint, m_outermost));
    ++m_catalog.m_openWork;
}

CatalogTransaction::~CatalogTransaction()
{
    if (!m_open) {
        return;
    }
    --m_catalog.m_openWork;
    // A server whose connection was lost has undone the work itself with the session.
    if (connectionLost(m_catalog.m_db.driver())) {
        return;
    }
    // Undoing must not throw from a destructor; a refused rollback leaves nothing else to try.
    QSqlQuery undo(m_catalog.m_db);
    for (const QString &statement : m_catalog.engine().undoWork(m_savepoint, m_outermost)) {
        undo.exec(statement);
    }
}

void CatalogTransaction::commit()
{
    CatalogStatements::run(m_catalog, m_catalog.engine().keepWork(m_savepoint, m_outermost));
    m_open = false;
    --m_catalog.m_openWork;
}
