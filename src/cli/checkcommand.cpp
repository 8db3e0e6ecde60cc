/*
 * Repairs the catalog at the run's path, after opening it once and closing it again, since the
 * repair is given the path and not the open catalog.
 */
#include "catalog/catalogerror.h"
#include "catalog/maintenance.h"
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"

int checkCommand(CliRun &run)
{
    run.expectArguments(0);
    run.catalog(); // a missing catalog is made first, as for every command
    run.closeCatalog();
    const QString path = run.location().path;
    run.progress().show(QStringLiteral("Repairing..."));
    try {
        Maintenance::repair(path, run.temporaryPath());
    } catch (const CatalogError &error) {
        // Caught here and not left to execute(), so that the message can name the path.
        run.progress().clear();
        showFailure(run.messages(), QStringLiteral("Repair stopped while repairing %1:\n%2").arg(path, error.text()));
        return CliFailed;
    }
    run.progress().clear();
    writeLine(QStringLiteral("Database checked!"));
    return CliDone;
}
