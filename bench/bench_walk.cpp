// Adds a generated medium of many files in first-level folders to a new catalog, as the add
// command does, and compares the time with a plain listing of the same tree through the same
// medium.
//
//   bench_walk [files] [folders] [rounds]     defaults: 20000 200 5
//
// Prints the median of each over the rounds and their ratio; the tree and the catalogs live in a
// temporary folder.

#include "catalog/catalog.h"
#include "logging/adddiskflow.h"
#include "logging/loggingcontext.h"
#include "media/foldermedium.h"
#include "media/systemdrives.h"
#include "platform/messagebox.h"
#include "platform/privateprofile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

class PrintedMessages final : public MessageBox
{
public:
    Answer show(const QString &text, int, const QString &title) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return Ok;
    }
};

void makeTree(const QString &root, int files, int folders)
{
    for (int folder = 0; folder < folders; ++folder) {
        QDir().mkpath(QStringLiteral("%1/DIR%2").arg(root).arg(folder, 3, 10, QLatin1Char('0')));
    }
    for (int file = 0; file < files; ++file) {
        QFile out(QStringLiteral("%1/DIR%2/FILE%3.TXT")
                      .arg(root)
                      .arg(file % folders, 3, 10, QLatin1Char('0'))
                      .arg(file, 5, 10, QLatin1Char('0')));
        if (!out.open(QIODevice::WriteOnly)) {
            qFatal("cannot write %s", qPrintable(out.fileName()));
        }
        out.write(QByteArray(file % 512, 'x'));
    }
}

qint64 listAll(Medium &medium)
{
    qint64 entries = 0;
    for (const MediumEntry &folder : medium.list(QString())) {
        if (folder.folder) {
            entries += medium.list(folder.name).size();
        }
    }
    return entries;
}

double median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : double(values.at(values.size() / 2));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int files = arguments.size() > 1 ? arguments.at(1).toInt() : 20000;
    const int folders = arguments.size() > 2 ? arguments.at(2).toInt() : 200;
    const int rounds = arguments.size() > 3 ? arguments.at(3).toInt() : 5;
    if (files <= 0 || folders <= 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: bench_walk [files] [folders] [rounds]\n");
        return 2;
    }

    QTemporaryDir work;
    const QString tree = work.filePath(QStringLiteral("medium"));
    makeTree(tree, files, folders);
    const QString settings = work.filePath(QStringLiteral("voldex.ini"));
    PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("A"), tree);
    SystemDrives drives(settings);
    PrintedMessages messages;

    FolderMedium medium(tree);
    listAll(medium); // the first listing fills the file system's caches for both
    QList<qint64> listing;
    QList<qint64> logging;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const qint64 listed = listAll(medium);
        listing.append(timer.nsecsElapsed());
        if (listed != files) {
            qFatal("listed %lld of %d files", listed, files);
        }

        const std::unique_ptr<Catalog> catalog =
            Catalog::create(work.filePath(QStringLiteral("round%1.mdb").arg(round)));
        LoggingContext context{*catalog, drives, messages, [](SoundEvent) {}};
        timer.restart();
        const std::optional<AddedDisk> added = addDiskToCatalog(context, QStringLiteral("bench"), false);
        logging.append(timer.nsecsElapsed());
        if (!added) {
            return 1;
        }
        if (catalog->files(added->ID, FileOrder::Natural).size() != files) {
            qFatal("the catalog does not hold every file");
        }
    }
    const double listed = median(listing) / 1e6;
    const double logged = median(logging) / 1e6;
    std::printf("%d files in %d folders, median of %d rounds\n", files, folders, rounds);
    std::printf("listing: %.1f ms\nlogging: %.1f ms\nratio:   %.2f\n", listed, logged, logged / listed);
    return 0;
}
