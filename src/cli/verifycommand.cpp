/*
 * Checks a catalogued disk against the diskette in the drive and prints the result as
 * tab-separated lines. The command resolves the disk and the drives, then hands both to the
 * routine that probes, verifies and prints.
 */
#include "cli/verifycommand.h"

#include "catalog/records.h"
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "logging/diskverify.h"
#include "logging/loggingcontext.h"
#include "media/driveprobe.h"

#include <QTextStream>

#include <array>

int runVerifyCommand(LoggingContext &context, const DiskRecord &disk)
{
    const std::optional<ProbedDrive> probed = ProbeDrive(context.drives);
    if (!probed) {
        ReportNoDiskette(context);
        return CliFailed;
    }
    const std::optional<QList<VerifiedFile>> files = verifyDisk(context, disk.ID, probed->drive);
    if (!files) {
        return CliFailed;
    }
    QTextStream out(stdout);
    // Outcomes serve as indices, so New has to stay the highest of them; at() throws on a value
    // beyond it.
    std::array<qsizetype, VerifiedFile::New + 1> counts{};
    for (const VerifiedFile &file : *files) {
        ++counts.at(file.outcome);
        if (file.outcome != VerifiedFile::Unchanged) {
            out << verifiedOutcomeName(file.outcome) << '\t' << file.path << '\t' << file.detail << '\n';
        }
    }
    // Counts of zero are printed too, so the closing lines are the same set on each run.
    for (int outcome = VerifiedFile::Unchanged; outcome <= VerifiedFile::New; ++outcome) {
        QString name = verifiedOutcomeName(VerifiedFile::Outcome(outcome));
        name[0] = name.at(0).toUpper();
        out << name << '\t' << counts.at(outcome) << '\n';
    }
    // A disk with no files passes, as 0 equals 0.
    return qsizetype(counts.at(VerifiedFile::Unchanged)) == files->size() ? CliDone : CliFailed;
}

int verifyCommand(CliRun &run)
{
    const DiskRecord chosen = run.disk(run.argument(0, "the disk"));
    run.expectArguments(1);
    run.chooseDrives();
    LoggingContext logging = run.context();
    return runVerifyCommand(logging, chosen);
}
