// The batches of images and voldex-cli's own adds, each pair measured in the same run, in turns:
//
//   - voldex-cli add of a 20,000-file and of a 100,000-file tree in 200 folders, the whole
//     process, against find -printf of the same tree;
//   - voldex-cli add-images of 200 different FAT12 images (made with mkfs.fat and mcopy), the
//     whole process, against mdir -/ -a run over each of them;
//   - an image added in-process to a catalog of those 200 disks against the same image added to
//     an empty catalog.
//
//   bench_images [rounds]     default 7 rounds
//
// VOLDEX_BENCH_CLI names another voldex-cli to time (an earlier build's), in place of this build's.
//
// Each figure prints one line "bench: <work> load=.. voldex_ms=.. baseline_ms=.. ratio=.. target=..
// ok|MISSED" with the medians over the rounds. The trees, images and catalogs live in a temporary
// folder.

#include "benchline.h"
#include "benchmedia.h"
#include "benchmessages.h"

#include "catalog/catalog.h"
#include "logging/adddiskflow.h"
#include "logging/loggingcontext.h"
#include "media/images/diskimage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString voldexCli()
{
    return qEnvironmentVariable("VOLDEX_BENCH_CLI", QStringLiteral(VOLDEX_CLI));
}

using BenchMedia::Drive;

// The time of one run of the program to its end, its output thrown away.
double processMs(const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VOLDEX_HOME"), home);
    environment.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qFatal("%s %s failed", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Voldex's work and its baseline's in turns, a fresh catalog for each of Voldex's; their medians.
template <typename Voldex, typename Baseline>
std::pair<double, double> inTurns(int rounds, const QString &catalog, Voldex voldex, Baseline baseline)
{
    QList<double> voldexMs;
    QList<double> baselineMs;
    Bench::figureBegins();
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(catalog);
        voldexMs.append(voldex());
        baselineMs.append(baseline());
    }
    return {Bench::median(voldexMs), Bench::median(baselineMs)};
}

void benchCliAdd(const QString &work, int files, int rounds)
{
    const QString tree = work + QStringLiteral("/tree%1").arg(files);
    BenchMedia::makeTree(tree, files, 200, 4096);
    const QString catalog = work + QStringLiteral("/cliadd.mdb");
    const auto [voldex, find] = inTurns(
        rounds, catalog,
        [&] {
            return processMs(voldexCli(),
                             {QStringLiteral("add"), QStringLiteral("tree"), QStringLiteral("--medium"), tree,
                              QStringLiteral("--catalog"), catalog},
                             work);
        },
        [&] {
            return processMs(QStringLiteral("find"),
                             {tree, QStringLiteral("-maxdepth"), QStringLiteral("2"), QStringLiteral("-printf"),
                              QStringLiteral("%p %s %T@\\n")},
                             work);
        });
    Bench::printRatio(QStringLiteral("voldex-cli add %1 files, whole process (vs find -printf)").arg(files), voldex,
                      find, 2.0);
}

// 200 different FAT12 diskettes: 40 to 79 files each in 3 folders.
QStringList makeImages(const QString &work, int count)
{
    QStringList images;
    for (int image = 0; image < count; ++image) {
        const QString source = work + QStringLiteral("/imagefiles%1").arg(image);
        BenchMedia::makeTree(source, 40 + image % 40, 3, 512 + image);
        const QString path = work + QStringLiteral("/image%1.img").arg(image, 3, 10, QLatin1Char('0'));
        BenchMedia::makeFatImage(path, source);
        images.append(path);
    }
    return images;
}

// The catalog the images went into, kept for the next figure.
QString benchAddImages(const QString &work, const QStringList &images, int rounds)
{
    const QString catalog = work + QStringLiteral("/images.mdb");
    const auto [voldex, mdir] = inTurns(
        rounds, catalog,
        [&] {
            return processMs(voldexCli(),
                             QStringList{QStringLiteral("add-images"), QStringLiteral("--catalog"), catalog} + images,
                             work);
        },
        [&] {
            double ms = 0;
            for (const QString &image : images) {
                ms += processMs(
                    QStringLiteral("mdir"),
                    {QStringLiteral("-/"), QStringLiteral("-a"), QStringLiteral("-i"), image, QStringLiteral("::")},
                    work);
            }
            return ms;
        });
    Bench::printRatio(QStringLiteral("voldex-cli add-images of %1 FAT12 images, whole process (vs mdir -/ -a over "
                                     "each)")
                          .arg(images.size()),
                      voldex, mdir, 3.0);
    processMs(voldexCli(), QStringList{QStringLiteral("add-images"), QStringLiteral("--catalog"), catalog} + images,
              work);
    return catalog;
}

void benchImageIntoFullCatalog(const QString &work, const QString &full, const QString &image, qsizetype disks,
                               int rounds)
{
    Drive drive(work, QStringLiteral("oneimage"), image, openDiskImage);
    PrintedMessages messages;
    const QString copy = work + QStringLiteral("/into.mdb");
    const auto addInto = [&](bool intoFull) {
        QFile::remove(copy);
        if (intoFull) {
            QFile::copy(full, copy);
        }
        const std::unique_ptr<Catalog> catalog = intoFull ? Catalog::open(copy) : Catalog::create(copy);
        LoggingContext context{*catalog, *drive.drives, messages, [](SoundEvent) {}};
        return Bench::medianMs(1, [&] {
            if (!addDiskToCatalog(context, QStringLiteral("again"), false)) {
                qFatal("the image was not added");
            }
        });
    };
    QList<double> fullMs;
    QList<double> emptyMs;
    Bench::figureBegins();
    for (int round = 0; round < rounds; ++round) {
        fullMs.append(addInto(true));
        emptyMs.append(addInto(false));
    }
    Bench::printRatio(QStringLiteral("an image added to a catalog of %1 disks (vs to an empty one)").arg(disks),
                      Bench::median(fullMs), Bench::median(emptyMs), 1.5);
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::readTimeZoneOnce();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int rounds = std::max(Bench::roundsArgument(arguments, "bench_images [rounds]"), Bench::absoluteRounds);
    QTemporaryDir work;
    benchCliAdd(work.path(), 20000, rounds);
    benchCliAdd(work.path(), 100000, std::max(3, rounds / 2 | 1));
    const QStringList images = makeImages(work.path(), 200);
    const QString full = benchAddImages(work.path(), images, std::max(3, rounds / 2 | 1));
    benchImageIntoFullCatalog(work.path(), full, images.constFirst(), images.size(), rounds);
    return 0;
}
