/*
 * Deletes one disk once the user agrees, by the ID found at the start; a refusal ends with status
 * 1, like a failed removal.
 */
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "logging/diskdelete.h"

int deleteCommand(CliRun &run)
{
    const DiskRecord chosen = run.disk(run.argument(0, "the disk"));
    run.expectArguments(1);
    if (!run.confirm(deleteDiskQuestion(chosen.DiskName))) {
        return CliFailed;
    }
    return removeDiskFromCatalog(run.catalog(), run.messages(), chosen.ID) ? CliDone : CliFailed;
}
