/*
 * Prints statistics as caption and value pairs. The run's location supplies the folder and path
 * the figures are gathered for, and each line made from them becomes one table row in the same
 * order.
 */
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "listings/statistics.h"

int statsCommand(CliRun &run)
{
    run.expectArguments(0);
    const ListingFormat format = run.listingFormat();
    const CatalogLocation where = run.location();
    const CatalogStatistics figures = gatherStatistics(run.catalog(), where.folder, where.path);
    Table table{{QStringLiteral("Figure"), QStringLiteral("Value")}, {}};
    for (const StatisticsLine &line : statisticsLines(figures)) {
        table.rows.append({line.caption, line.value});
    }
    printTable(table, format);
    return CliDone;
}
