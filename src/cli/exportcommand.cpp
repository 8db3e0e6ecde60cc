#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "listings/export.h"
#include "platform/nativename.h"

#include <QSaveFile>

int exportCommand(CliRun &run)
{
    run.expectArguments(0);
    ExportRequest request;
    const QString format = run.isSet(CliOption::Format) ? run.value(CliOption::Format) : QString();
    if (format == QLatin1String("html")) {
        request.format = ExportFormat::Html;
    } else if (!format.isEmpty() && format != QLatin1String("csv")) {
        throw UsageError{QStringLiteral("export's --format takes csv or html.")};
    }
    if (run.isSet(CliOption::Disk)) {
        request.scope = ExportScope::Disk;
        request.diskId = run.disk(typedText(run.value(CliOption::Disk))).ID;
    }
    // A file is written whole or not at all: it replaces the old one only once every row is in.
    const bool toFile = run.isSet(CliOption::Output);
    QSaveFile file(toFile ? absoluteName(run.value(CliOption::Output)) : QString());
    QFile standardOutput;
    QIODevice &out = toFile ? static_cast<QIODevice &>(file) : standardOutput;
    if (!(toFile ? file.open(QIODevice::WriteOnly) : standardOutput.open(stdout, QIODevice::WriteOnly))) {
        throw Failure{QStringLiteral("Cannot write %1: %2").arg(file.fileName(), out.errorString())};
    }
    const ExportOutcome outcome = exportListing(run.catalog(), request, out);
    if (outcome.failure.isEmpty() && toFile && !file.commit()) {
        throw Failure{QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString())};
    }
    if (!outcome.failure.isEmpty()) {
        throw Failure{outcome.failure};
    }
    return CliDone;
}
