#include "catalog/catalogerror.h"
#include "catalog/compaction.h"
#include "catalog/maintenance.h"
#include "cli/clicommands.h"
#include "cli/cliinterrupt.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"

namespace {

// Thrown from the compaction's progress at its next step after Ctrl+C: before the catalog is
// checked, or once its compacted copy is written but before that copy takes its place.
struct CompactionStopped
{};

} // namespace

int compactCommand(CliRun &run)
{
    run.expectArguments(0);
    run.catalog();
    run.closeCatalog();
    const QString path = run.location().path;
    const QString temporary = run.temporaryPath();
    CompactOutcome outcome;
    try {
        outcome = repairAndCompact(path, temporary, [&run](const QString &step) {
            if (interrupted()) {
                throw CompactionStopped{};
            }
            run.progress().show(step);
        });
    } catch (const CompactionStopped &) {
        run.progress().clear();
        try {
            Maintenance::removeFile(temporary);
        } catch (const CatalogError &) {
            // the next run removes it first
        }
        writeError(QStringLiteral("Cancelled: the catalog %1 was not compacted.").arg(path));
        return CliInterrupted;
    }
    if (!outcome.compacted) {
        run.progress().clear();
        showFailure(run.messages(), outcome.failure);
        return CliFailed;
    }
    run.progress().clear();
    writeLine(QStringLiteral("Database repaired and compacted!"));
    return CliDone;
}
