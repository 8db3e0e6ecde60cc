#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "search/duplicates.h"

// The files and entries of one name and size on more than one disk, a line a copy.
int duplicatesCommand(CliRun &run)
{
    run.expectArguments(0);
    const ListingFormat format = run.listingFormat();
    const QList<DuplicateGroup> groups = findDuplicates(run.catalog());
    Table table{duplicateHeadings(), {}};
    for (qsizetype group = 0; group < groups.size(); ++group) {
        for (const DuplicateCopy &copy : groups.at(group).copies) {
            table.rows.append(duplicateFields(group + 1, groups.at(group), copy));
        }
    }
    printTable(table, format);
    return CliDone;
}
