#include "catalog/compaction.h"
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"

int compactCommand(CliRun &run)
{
    run.expectArguments(0);
    run.catalog();
    run.closeCatalog();
    const QString path = run.location().path;
    const CompactOutcome outcome =
        repairAndCompact(path, run.temporaryPath(), [&run](const QString &step) { run.progress().show(step); });
    if (!outcome.compacted) {
        run.progress().clear();
        showFailure(run.messages(), outcome.failure);
        return CliFailed;
    }
    run.progress().clear();
    writeLine(QStringLiteral("Database repaired and compacted!"));
    return CliDone;
}
