/*
 * Lists the catalog's disks, one row a disk, by taking the disk view's own table and widening it
 * at both ends with fields read straight from the records.
 */
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "views/diskview.h"
#include "views/displayformats.h"

int disksCommand(CliRun &run)
{
    run.expectArguments(0);
    const ListingFormat format = run.listingFormat();
    DiskView view;
    view.setCatalog(&run.catalog());
    view.refresh();
    Table table = tableOf(view);
    table.headings.prepend(QStringLiteral("ID"));
    table.headings << QStringLiteral("Volume Label") << QStringLiteral("Volume Serial")
                   << DisplayFormats::dumpHeadings();
    for (int row = 0; row < view.rowCount(); ++row) {
        // Table row and view row share an index, and cells are added in the heading order above.
        const DiskRecord &disk = view.at(row);
        table.rows[row].prepend(QString::number(disk.ID));
        table.rows[row] << disk.VolumeLabel << disk.VolumeSerial << DisplayFormats::dumpFields(disk.Dump);
    }
    printTable(table, format);
    return CliDone;
}
