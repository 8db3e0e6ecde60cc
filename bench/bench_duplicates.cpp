// The duplicates of a large catalog: a million files and as many archive entries, one in ten of
// them repeated on another disk in other letters.
//
//   bench_duplicates [files]     default 1000000
//
// Prints the time of the search and exits non-zero when it takes longer than a second. The
// catalog lives in a temporary folder.

#include "benchcatalog.h"
#include "benchline.h"
#include "search/duplicates.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("catalog.mdb"));
    makeBenchCatalog(path, files, 10);
    const auto catalog = Catalog::open(path);
    qsizetype groups = 0;
    const double ms = Bench::medianMs(3, [&] { groups = findDuplicates(*catalog).size(); });
    std::printf("%d files, as many entries: %lld groups\n", files, static_cast<long long>(groups));
    const bool met = Bench::printAbsolute(
        QStringLiteral("duplicates, %1 files").arg(files == 1000000 ? QStringLiteral("1M") : QString::number(files)),
        ms, 1000);
    return met ? 0 : 1;
}
