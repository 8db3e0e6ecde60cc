// The duplicates of a large catalog: a million files and as many archive entries, one in ten of
// them repeated on another disk in other letters.
//
//   bench_duplicates [files] [catalog]     default 1000000 files, in a temporary folder
//
// Prints the time of the search and exits non-zero when it takes longer than a second. A catalog
// named is made when it is not there and kept, so that runs after the first (a profile's) take
// the search alone.

#include "benchcatalog.h"
#include "benchline.h"
#include "catalog/statements.h"
#include "search/duplicates.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir folder;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath(QStringLiteral("catalog.mdb"));
    if (!QFile::exists(path)) {
        makeBenchCatalog(path, files, 10);
    }
    const auto catalog = Catalog::open(path);
    qsizetype groups = 0;
    const double ms = Bench::medianMs(Bench::absoluteRounds, [&] { groups = findDuplicates(*catalog).size(); });
    std::printf("%d files, as many entries: %lld groups\n", files, static_cast<long long>(groups));
    const bool met = Bench::printAbsolute(
        QStringLiteral("duplicates, %1 files").arg(files == 1000000 ? QStringLiteral("1M") : QString::number(files)),
        ms, 1000);
    // The floor: the engine alone walking both name and size indexes in their order, as the search
    // does once, without a look at the rows.
    const double floor = Bench::medianMs(3, [&] {
        CatalogStatements::number(*catalog,
                                  QStringLiteral("SELECT count(*) FROM (SELECT FileName, FileSize FROM Files INDEXED "
                                                 "BY FilesByNameSize ORDER BY FileName COLLATE NOCASE, FileSize)"));
        CatalogStatements::number(
            *catalog, QStringLiteral("SELECT count(*) FROM (SELECT ItemFileName FROM ZipInfo INDEXED BY "
                                     "ZipInfoByNameSize ORDER BY ItemFileName COLLATE NOCASE, ItemUncompressed)"));
    });
    std::printf("floor: the engine alone walking both indexes: %.1f ms (the search takes %.2f x as long)\n", floor,
                floor > 0 ? ms / floor : 0.0);
    return met ? 0 : 1;
}
