/*
 * Groups adds into one transaction, which beginAdd opens on demand and endAdd commits at whichever
 * limit is reached first.
 */
#include "logging/addbatch.h"

#include "catalog/catalogtransaction.h"

AddBatch::AddBatch(Catalog &catalog, int addsAtMost, qint64 msAtMost)
    : m_catalog(catalog)
    , m_addsAtMost(addsAtMost)
    , m_msAtMost(msAtMost)
{}

AddBatch::~AddBatch() = default;

void AddBatch::beginAdd()
{
    if (!m_transaction) {
        m_transaction = std::make_unique<CatalogTransaction>(m_catalog);
        m_adds = 0;
        m_since.start();
    }
}

bool AddBatch::endAdd()
{
    ++m_adds;
    if (m_adds < m_addsAtMost && m_since.elapsed() < m_msAtMost) {
        return false;
    }
    return commit();
}

bool AddBatch::commit()
{
    if (!m_transaction) {
        return false;
    }
    // Taken out of the member first, so even when the commit throws no transaction stays open here
    // and the next beginAdd starts afresh.
    const std::unique_ptr<CatalogTransaction> open = std::move(m_transaction);
    open->commit();
    return true;
}
