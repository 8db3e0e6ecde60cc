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
    printTable(withFileIdentity(tableOf(view), view, run.isSet(CliOption::Hashes), run.isSet(CliOption::Types)),
               format);
    return CliDone;
}
