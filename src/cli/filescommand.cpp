#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "cli/filesumcolumns.h"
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
    const Table all = withFileIdentity(tableOf(view), view, run.isSet(CliOption::Hashes), run.isSet(CliOption::Types));
    if (!run.isSet(CliOption::Damaged)) {
        printTable(all, format);
        return CliDone;
    }
    // The files whose data lies on sectors the dump read with an error or not at all, each with
    // the count of those sectors.
    Table table{all.headings + QStringList{QStringLiteral("Bad Sectors")}, {}};
    for (int row = 0; row < view.rowCount(); ++row) {
        if (const int bad = view.at(row).BadSectors; bad > 0) {
            table.rows.append(all.rows.at(row) + QStringList{QString::number(bad)});
        }
    }
    printTable(table, format);
    return CliDone;
}
