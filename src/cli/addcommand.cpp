/*
 * Logs one diskette, folder or image as a new disk: the name and the drive are checked before any
 * work starts, and what addDiskToCatalog() returns decides the exit status.
 */
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "logging/adddiskflow.h"
#include "platform/visiblelength.h"

int addCommand(CliRun &run)
{
    const QString name = run.argument(0, "the disk's name");
    run.expectArguments(1);
    if (name.isEmpty() || visibleLength(name) > longestDiskName) {
        throw UsageError{QStringLiteral("A disk's name is 1 to %1 characters long.").arg(longestDiskName)};
    }
    if (!run.chooseDrives()) {
        throw UsageError{QStringLiteral("add reads --drive A|B or --medium PATH.")};
    }
    LoggingContext logging = run.context();
    run.begin(QStringLiteral("Logging \"%1\"...").arg(name));
    const std::optional<AddedDisk> added =
        addDiskToCatalog(logging, name, run.isSet(CliOption::Zip), run.isSet(CliOption::AllLevels), run.descriptions());
    run.progress().clear();
    if (!added) {
        return CliFailed;
    }
    // Printed only once the disk is in the catalog, as ID, tab and name.
    writeLine(QStringLiteral("%1\t%2").arg(added->ID).arg(name));
    return CliDone;
}
