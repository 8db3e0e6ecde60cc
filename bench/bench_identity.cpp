// The figures of knowing what each disk is: an add that takes every file's three checksums against
// sha1sum over the same files, a DAT of 50,000 roms imported, and its audit against a catalog of a
// million files that hold checksums.
//
//   bench_identity [ROUNDS]

#include "benchcatalog.h"
#include "benchline.h"
#include "benchmessages.h"
#include "catalog/catalog.h"
#include "catalog/datsets.h"
#include "catalog/statements.h"
#include "dats/dataudit.h"
#include "dats/datfile.h"
#include "logging/adddiskflow.h"
#include "logging/loggingcontext.h"
#include "media/systemdrives.h"
#include "platform/privateprofile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

constexpr int hashedFiles = 64;
constexpr qsizetype hashedFileSize = qsizetype(2) << 20;
constexpr int romCount = 50000;
constexpr int catalogFiles = 1000000;

// Files of random bytes, read once so that both sides read them from the page cache.
QString makeFiles(const QString &work)
{
    const QString folder = work + QStringLiteral("/hashed");
    QDir().mkpath(folder);
    QRandomGenerator random(27);
    QByteArray bytes(hashedFileSize, Qt::Uninitialized);
    for (int file = 0; file < hashedFiles; ++file) {
        for (char &byte : bytes) {
            byte = char(random.generate());
        }
        QFile out(folder + QStringLiteral("/F%1.BIN").arg(file));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            qFatal("cannot write the files");
        }
    }
    return folder;
}

double sha1sumMs(const QString &folder, int rounds)
{
    QStringList files;
    for (int file = 0; file < hashedFiles; ++file) {
        files.append(folder + QStringLiteral("/F%1.BIN").arg(file));
    }
    return Bench::medianMs(rounds, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("sha1sum"), files);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            qFatal("sha1sum failed");
        }
    });
}

double hashedAddMs(const QString &work, const QString &folder, int rounds)
{
    const QString settings = work + QStringLiteral("/hash.ini");
    PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("A"), folder);
    SystemDrives drives(settings, {});
    PrintedMessages messages;
    int round = 0;
    return Bench::medianMs(rounds, [&] {
        const QString path = work + QStringLiteral("/hash%1.mdb").arg(round++);
        const std::unique_ptr<Catalog> catalog = Catalog::create(path);
        LoggingContext context{*catalog, drives, messages, [](SoundEvent) {}};
        context.hashFiles = true;
        if (!addDiskToCatalog(context, QStringLiteral("hashed"), false)) {
            qFatal("the add failed");
        }
    });
}

// The size the bench catalog gives its file of that row.
qint64 sizeOfRow(int row)
{
    return (qint64(row) * 7919) % 1000003;
}

// A Logiqx DAT whose rom k is the file of row 20k of the bench catalog by size and SHA-1, every
// second one with a SHA-1 no file has.
QByteArray benchDat()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<datafile>\n<header><name>Bench</name><version>1</version></header>\n";
    for (int rom = 0; rom < romCount; ++rom) {
        const qint64 size = sizeOfRow(rom * 20);
        xml += "<game name=\"Game " + QByteArray::number(rom) + "\"><rom name=\"R" + QByteArray::number(rom) +
               ".BIN\" size=\"" + QByteArray::number(size) + "\" sha1=\"" +
               QByteArray::number(size + rom % 2, 16).rightJustified(40, '0') + "\"/></game>\n";
    }
    return xml + "</datafile>\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    Bench::readTimeZoneOnce();
    const int rounds = Bench::roundsArgument(application.arguments(), "bench_identity [ROUNDS]");
    QTemporaryDir dir;
    const QString work = dir.path();
    bool met = true;

    const QString folder = makeFiles(work);
    sha1sumMs(folder, 1); // into the page cache
    const double baseline = sha1sumMs(folder, rounds);
    met &= Bench::printRatio(
        QStringLiteral("add --hash of %1 files of 2 MiB: CRC-32, MD5, SHA-1 (vs sha1sum)").arg(hashedFiles),
        hashedAddMs(work, folder, rounds), baseline, 1.3);

    const QString catalogPath = work + QStringLiteral("/million.mdb");
    makeBenchCatalog(catalogPath, catalogFiles);
    const std::unique_ptr<Catalog> catalog = Catalog::open(catalogPath);
    // Every file's sums told by its size, so a rom of that size and SHA-1 matches it.
    CatalogStatements::run(*catalog, QStringLiteral("UPDATE Files SET FileCRC32 = printf('%08x', FileSize), "
                                                    "FileMD5 = printf('%032x', FileSize), "
                                                    "FileSHA1 = printf('%040x', FileSize)"));
    const QString datPath = work + QStringLiteral("/bench.dat");
    QFile dat(datPath);
    if (!dat.open(QIODevice::WriteOnly) || dat.write(benchDat()) < 0) {
        qFatal("cannot write the DAT");
    }
    dat.close();
    qint64 setId = 0;
    met &= Bench::printAbsolute(QStringLiteral("dat import of %1 roms (Logiqx XML)").arg(romCount),
                                Bench::medianMs(rounds,
                                                [&] {
                                                    const DatFile read = readDatFile(datPath);
                                                    setId = DatSets::replaceSet(*catalog, read.header, read.roms);
                                                }),
                                2000);
    qsizetype missing = 0;
    met &= Bench::printAbsolute(QStringLiteral("dat audit of %1 roms against %2 files").arg(romCount).arg(catalogFiles),
                                Bench::medianMs(rounds, [&] { missing = auditDatSet(*catalog, setId).missing.size(); }),
                                1000);
    if (missing != romCount / 2) {
        qFatal("the audit found %lld roms missing, not %d", qlonglong(missing), romCount / 2);
    }
    return met ? 0 : 1;
}
