/*
 * Copies one catalog into another, each a file or a server's, without opening the run's own
 * catalog.
 */
#include "catalog/catalogcopy.h"
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"

int copyCommand(CliRun &run)
{
    run.expectArguments(0);
    if (!run.isSet(CliOption::From) || !run.isSet(CliOption::To)) {
        throw UsageError{QStringLiteral("copy needs --from and --to.")};
    }
    const QString from = catalogArgument(run.value(CliOption::From));
    const QString to = catalogArgument(run.value(CliOption::To));
    run.begin(QStringLiteral("Copying %1 to %2...").arg(from, to));
    copyCatalog(from, to);
    // Cleared before the result is written, so the two do not share a line on the terminal.
    run.progress().clear();
    writeLine(QStringLiteral("Catalog copied to %1.").arg(to));
    return CliDone;
}
