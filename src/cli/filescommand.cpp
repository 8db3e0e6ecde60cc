#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "views/fileview.h"

int filesCommand(CliRun &run)
{
    const DiskRecord chosen = run.disk(run.argument(0, "the disk"));
    run.expectArguments(1);
    const ListingFormat format = run.listingFormat();
    FileView view;
    view.setCatalog(&run.catalog());
    view.setSource(chosen.ID, FileOrder::Natural);
    view.refresh();
    if (!run.isSet(CliOption::Damaged)) {
        printTable(tableOf(view), format);
        return CliDone;
    }
    // The files whose data lies on sectors the dump read with an error or not at all, each with
    // the count of those sectors.
    const Table all = tableOf(view);
    Table table{all.headings + QStringList{QStringLiteral("Bad Sectors")}, {}};
    for (int row = 0; row < view.rowCount(); ++row) {
        if (const int bad = view.at(row).BadSectors; bad > 0) {
            table.rows.append(all.rows.at(row) + QStringList{QString::number(bad)});
        }
    }
    printTable(table, format);
    return CliDone;
}
