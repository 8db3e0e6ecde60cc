// Runs one writing command of the program on a catalog, as the command does it but without its
// windows, so that the crash test can kill it at any moment of its work. The medium folder stands
// in drive A:.
//
//   crashdriver add CATALOG MEDIUM          adds the medium as a new disk, archives' entries too
//   crashdriver update CATALOG MEDIUM DISK  reads the medium again into the disk's rows
//   crashdriver zip CATALOG MEDIUM FILE     logs the entries of the archive of Files row FILE
//   crashdriver zipdelete CATALOG - FILE    removes the archive's recorded entries
//   crashdriver delete CATALOG - DISK       removes the disk and everything recorded for it
//   crashdriver compact CATALOG             repairs and compacts, through newbase.mdb beside it
//   crashdriver images CATALOG MEDIUM       adds the medium as disks "image 1" to "image 8" in
//                                           batches of three adds, as add-images adds its images
//
// Prints "begin" when the catalog is open and the command starts, and "end MICROSECONDS" when it
// has finished. Exit status 0 when the command went through; 2 when it refused or failed, 3 when
// it showed a message box (its text goes to the standard error).

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "catalog/disks.h"
#include "catalog/maintenance.h"
#include "logging/addbatch.h"
#include "logging/adddiskflow.h"
#include "logging/diskupdate.h"
#include "logging/logdiskfiles.h"
#include "logging/loggingcontext.h"
#include "logging/logzipentries.h"
#include "logging/zipentries.h"
#include "platform/messagebox.h"
#include "support/scripteddrives.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <limits>

namespace {

// The images command's adds, and how many a batch commits.
constexpr int imageCount = 8;
constexpr int imagesABatch = 3;

// Lets every box through with OK, noting that one was shown.
class ReportingMessageBox final : public MessageBox
{
public:
    Answer show(const QString &text, int, const QString &title) override
    {
        std::fprintf(stderr, "message box \"%s\": %s\n", qPrintable(title), qPrintable(text));
        shown = true;
        return Ok;
    }
    bool shown = false;
};

// Tells the test that the command's work starts now, and times it from here.
QElapsedTimer begin()
{
    std::puts("begin");
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    return timer;
}

bool compact(const QString &catalogPath)
{
    const QString temporary = QFileInfo(catalogPath).absolutePath() + QStringLiteral("/newbase.mdb");
    Maintenance::repair(catalogPath, temporary);
    Maintenance::compact(catalogPath, temporary);
    Maintenance::replace(catalogPath, temporary);
    Maintenance::removeFile(temporary);
    return true;
}

bool run(const QString &command, const QString &catalogPath, const QString &medium, qint64 id,
         ReportingMessageBox &messages, QElapsedTimer &timer)
{
    if (command == QLatin1String("compact")) {
        timer = begin();
        return compact(catalogPath);
    }
    const std::unique_ptr<Catalog> catalog = Catalog::open(catalogPath);
    ScriptedDrives drives;
    drives.insert(1, medium);
    LoggingContext context{*catalog, drives, messages, [](SoundEvent) {}};
    timer = begin();
    if (command == QLatin1String("add")) {
        return addDiskToCatalog(context, QStringLiteral("crash"), true).has_value();
    }
    if (command == QLatin1String("update")) {
        const std::optional<ConfirmListNames> names = prepareUpdate(context, id);
        return names && applyUpdate(context, id, true, true, nullptr, &*names) == UpdateOutcome::Updated;
    }
    if (command == QLatin1String("images")) {
        AddBatch batch(*catalog, imagesABatch, std::numeric_limits<qint64>::max());
        bool all = true;
        for (int image = 1; image <= imageCount; ++image) {
            batch.beginAdd();
            all = addDiskToCatalog(context, QStringLiteral("image %1").arg(image), true).has_value() && all;
            batch.endAdd();
        }
        batch.commit();
        return all;
    }
    if (command == QLatin1String("zip")) {
        const QList<FileRecord> archive = catalog->filesWithIds({id});
        return !archive.isEmpty() &&
               LogZipEntries(*catalog, drives, messages, archive[0].FilePath, archive[0].FileName, id);
    }
    if (command == QLatin1String("zipdelete")) {
        deleteZipEntries(*catalog, id);
        return true;
    }
    if (command == QLatin1String("delete")) {
        deleteDisk(*catalog, id);
        return true;
    }
    std::fprintf(stderr, "unknown command %s\n", qPrintable(command));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: crashdriver COMMAND CATALOG [MEDIUM [ID]]\n");
        return 1;
    }
    ReportingMessageBox messages;
    QElapsedTimer timer;
    bool done = false;
    try {
        done = run(arguments[1], arguments[2], arguments.value(3), arguments.value(4).toLongLong(), messages, timer);
    } catch (const CatalogError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
    }
    std::printf("end %lld\n", static_cast<long long>(timer.isValid() ? timer.nsecsElapsed() / 1000 : 0));
    if (messages.shown) {
        return 3;
    }
    return done ? 0 : 2;
}
