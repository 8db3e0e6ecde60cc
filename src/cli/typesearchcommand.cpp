/*
 * Prints the files of one MIME type in a table, each marked as lying on a disk.
 */
#include "cli/typesearchcommand.h"

#include "cli/clicommands.h"
#include "search/typesearch.h"

int printTypeSearch(const Catalog &catalog, const QString &mime, ListingFormat format)
{
    const QList<SearchHit> hits = filesOfType(catalog, mime);
    Table table{
        {QStringLiteral("Name"), QStringLiteral("Where"), QStringLiteral("Disk or archive"), QStringLiteral("Disk ID")},
        {}};
    for (const SearchHit &hit : hits) {
        table.rows.append({hit.name, QStringLiteral("on disk"), hit.container, QString::number(hit.diskId)});
    }
    printTable(table, format);
    // With no hits the table is still printed, headings and no rows, before the failing status is
    // returned.
    return hits.isEmpty() ? CliFailed : CliDone;
}
