#include "catalog/catalogtransaction.h"

#include "catalog/catalog.h"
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
{
    CatalogStatements::run(m_catalog, QStringLiteral("SAVEPOINT ") + m_savepoint);
}

CatalogTransaction::~CatalogTransaction()
{
    if (!m_open) {
        return;
    }
    // Undoing must not throw from a destructor; a refused rollback leaves nothing else to try.
    QSqlQuery undo(m_catalog.database());
    undo.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
    undo.exec(QStringLiteral("RELEASE ") + m_savepoint);
}

void CatalogTransaction::commit()
{
    CatalogStatements::run(m_catalog, QStringLiteral("RELEASE ") + m_savepoint);
    m_open = false;
}
