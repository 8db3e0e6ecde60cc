/*
 * Updates one catalogued disk from the diskette in the drive. The diskette is found and compared
 * with the disk, its names are read, and the differences are worked out before anything is
 * applied. The same list of names then goes on to the update, so what is shown and what is applied
 * start from one reading.
 */
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "logging/diskupdate.h"
#include "logging/logdiskfiles.h"
#include "logging/volumecheck.h"

int updateCommand(CliRun &run)
{
    const DiskRecord chosen = run.disk(run.argument(0, "the disk"));
    run.expectArguments(1);
    run.chooseDrives();
    LoggingContext logging = run.context();
    const std::optional<ProbedDrive> probed = ProbeDrive(run.drives());
    if (!probed) {
        ReportNoDiskette(logging);
        return CliFailed;
    }
    // Another diskette than the disk's is refused, not asked about: --yes answers the questions.
    const QString other = otherDisketteText(chosen, identityInDrive(run.drives(), probed->drive), probed->drive);
    // The drive is compared with the disk even under --force, which only lets a mismatch pass.
    if (!other.isEmpty() && !run.isSet(CliOption::Force)) {
        writeError(other + QStringLiteral(" Nothing was changed; give --force to update it anyway."));
        return CliFailed;
    }
    run.begin(QStringLiteral("Reading \"%1\"...").arg(chosen.DiskName));
    const std::optional<ConfirmListNames> names = prepareUpdate(logging, chosen.ID);
    if (!names) {
        return CliFailed;
    }
    const UpdateDifferences differences = updateDifferences(*names);
    Table changes{{QStringLiteral("Change"), QStringLiteral("File")}, {}};
    const auto list = [&changes](const QString &change, const QStringList &names) {
        for (const QString &name : names) {
            changes.rows.append({change, name});
        }
    };
    list(QStringLiteral("added"), differences.added);
    list(QStringLiteral("removed"), differences.removed);
    list(QStringLiteral("changed"), differences.changed);
    // Progress is cleared before a table or question is written, here and again after the update.
    run.progress().clear();
    // Asked, the changes are shown before the question; with --yes only once they are made, so
    // that an update refused meanwhile prints none.
    const bool asked = !run.isSet(CliOption::Yes);
    if (asked) {
        printTable(changes, ListingFormat::Tabs);
    }
    if (!run.confirm(QStringLiteral("Update the disk \"%1\" from the diskette?").arg(chosen.DiskName))) {
        return CliFailed;
    }
    run.begin(QStringLiteral("Updating \"%1\"...").arg(chosen.DiskName));
    UpdateReport report;
    const UpdateOutcome outcome =
        applyUpdate(logging, chosen.ID, run.isSet(CliOption::Zip), run.descriptions(), &report, &*names);
    run.progress().clear();
    // An undone update ends here, so neither the changes nor a report is printed for it.
    if (outcome == UpdateOutcome::Undone) {
        return CliFailed;
    }
    if (!asked) {
        printTable(changes, ListingFormat::Tabs);
    }
    for (const QString &line : updateReportLines(report, chosen.DiskName)) {
        writeLine(line);
    }
    // Outcomes other than Undone reach the report, but only Updated gives the successful status.
    return outcome == UpdateOutcome::Updated ? CliDone : CliFailed;
}
