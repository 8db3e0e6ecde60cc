/*
 * Composes the SQL text that the hit sources share, from the table and column names of a search
 * part.
 */
#include "search/hitsource.h"

QString hitStatement(SearchHit::Kind kind, const SearchIndex::Part &part, const QString &condition)
{
    const QString statement =
        kind == SearchHit::File
            ? QStringLiteral("SELECT Files.FileID, Files.FileName, Files.ID, Files.%1 FROM Files WHERE ")
            : QStringLiteral("SELECT ZipInfo.ItemID, ZipInfo.ItemFileName, ZipInfo.FileID, ZipInfo.%1 FROM ZipInfo "
                             "WHERE ");
    // The condition is appended after arg(), so a "%1" in it would stay as it is.
    return statement.arg(QLatin1String(part.column)) + condition;
}

QString identityOf(const SearchIndex::Part &part)
{
    return QLatin1String(part.source) + QLatin1Char('.') + QLatin1String(part.identity);
}
