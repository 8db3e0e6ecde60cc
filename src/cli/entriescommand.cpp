/*
 * Prints what is logged inside one archive of one disk. The disk and the file name are settled
 * first, and the name has to come down to exactly one file record. That record's ID then feeds an
 * entry view, whose table is printed.
 */
#include "catalog/catalog.h"
#include "cli/clicommands.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "views/zipentryview.h"

int entriesCommand(CliRun &run)
{
    const DiskRecord chosen = run.disk(run.argument(0, "the disk"));
    const QString wanted = run.argument(1, "the archive's file name");
    run.expectArguments(2);
    const ListingFormat format = run.listingFormat();
    // A bare name is looked for in every folder; a whole path ("A:\GAMES\DOOM.ZIP") in its own.
    QList<FileRecord> found;
    // The whole list is walked without stopping at the first match, since the count of matches
    // decides between the failures below.
    for (const FileRecord &file : run.catalog().files(chosen.ID, FileOrder::Natural)) {
        if (file.FileName.compare(wanted, Qt::CaseInsensitive) == 0 ||
            QString(file.FilePath + file.FileName).compare(wanted, Qt::CaseInsensitive) == 0) {
            found.append(file);
        }
    }
    if (found.isEmpty()) {
        throw Failure{QStringLiteral("No file \"%1\" is logged on disk \"%2\".").arg(wanted, chosen.DiskName)};
    }
    if (found.size() > 1) {
        QStringList paths;
        for (const FileRecord &file : found) {
            paths.append(file.FilePath + file.FileName);
        }
        throw Failure{QStringLiteral("\"%1\" names %2 files; give one of %3.")
                          .arg(wanted)
                          .arg(found.size())
                          .arg(paths.join(QStringLiteral(", ")))};
    }
    // Exactly one record is left here, so first() is the file meant.
    if (!found.first().ZipInfo) {
        throw Failure{QStringLiteral("The entries of \"%1\" are not logged.").arg(wanted)};
    }
    ZipEntryView view;
    view.setCatalog(&run.catalog());
    view.setArchive(found.first().FileID);
    view.refresh();
    printTable(tableOf(view), format);
    return CliDone;
}
