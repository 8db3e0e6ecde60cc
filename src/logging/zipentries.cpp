#include "zipdetails.h"

#include "catalogtransaction.h"
#include "filerows.h"
#include "statements.h"

void setItemComment(Catalog &catalog, qint64 itemId, const QString &comment)
{
    CatalogStatements::run(catalog, QStringLiteral("UPDATE ZipInfo SET ItemComments = ? WHERE ItemID = ?"),
                           {CatalogStatements::text(comment), itemId});
}

void deleteZipEntries(Catalog &catalog, qint64 fileId)
{
    CatalogTransaction transaction(catalog);
    CatalogStatements::run(catalog, QStringLiteral("DELETE FROM ZipInfo WHERE FileID = ?"), {fileId});
    setZipInfo(catalog, fileId, false);
    transaction.commit();
}
