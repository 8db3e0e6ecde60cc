#pragma once

// The large catalog the benchmarks read: files F0000000.TXT... on disks of 1,000 files, every
// 100th file an archive F...ZIP; entries e0000000.dat... in archives of 100 entries, as many
// entries as files. One file and one entry in 1,000 is named GAMEnnnn.EXE (gamennnn.exe for an
// entry). One note in 50, among files and entries alike, speaks of a game: "a fine Game 12345" for
// a file, "the GAME 12345" for an entry, one in 1,000 of them with that number; the others read
// "notes 12345" or "data 12345" with the row's own number. Time stamps are real, a minute apart for files and 90
// seconds for entries.
//
// With duplicateEvery, on every second disk every duplicateEvery-th file and entry repeats the
// one a disk before it, its name in small letters and its size the same, so each such pair is a
// duplicate across disks.

#include "catalog/catalog.h"
#include "catalog/statements.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>

namespace BenchCatalog {

constexpr int filesPerDisk = 1000;
constexpr int entriesPerArchive = 100;

// The number a note of a game gives: one game note in 1,000 says 12345.
inline int gameNumber(int row)
{
    return 12000 + (row / 50) % 1000;
}

} // namespace BenchCatalog

inline void makeBenchCatalog(const QString &path, int files, int duplicateEvery = 0)
{
    using namespace BenchCatalog;
    // The row a row repeats: itself, or the one a disk before on every second disk.
    const auto source = [&](int i) {
        const bool repeats = duplicateEvery > 0 && i % duplicateEvery == 0 && (i / filesPerDisk) % 2 == 1;
        return repeats ? i - filesPerDisk : i;
    };
    const auto spelled = [](const QString &name, bool repeated) { return repeated ? name.toLower() : name; };
    const auto sizeOf = [](int i) { return (qint64(i) * 7919) % 1000003; };
    const QDateTime start(QDate(1994, 3, 1), QTime(9, 0));

    auto catalog = Catalog::create(path);
    catalog->database().transaction();
    QSqlQuery disk = CatalogStatements::prepare(*catalog, QStringLiteral("INSERT INTO DISKS (DiskName) VALUES (?)"));
    QSqlQuery file = CatalogStatements::prepare(
        *catalog, QStringLiteral("INSERT INTO Files (ID, FileName, FilePath, FileSize, TimeStamp, ZipInfo, FileDesc) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery entry = CatalogStatements::prepare(
        *catalog, QStringLiteral("INSERT INTO ZipInfo (FileID, ItemFileName, ItemDate, ItemTime, ItemUncompressed, "
                                 "ItemComments) VALUES (?, ?, ?, ?, ?, ?)"));
    QList<qint64> archives;
    qint64 diskId = 0;
    for (int i = 0; i < files; ++i) {
        if (i % filesPerDisk == 0) {
            disk.bindValue(0, QStringLiteral("Disk %1").arg(i / filesPerDisk));
            CatalogStatements::execute(disk);
            diskId = disk.lastInsertId().toLongLong();
        }
        const bool archive = i % entriesPerArchive == 0;
        const int from = archive ? i : source(i);
        file.bindValue(0, diskId);
        file.bindValue(
            1, i % 1000 == 7
                   ? QStringLiteral("GAME%1.EXE").arg(i / 1000)
                   : spelled(QStringLiteral("F%1.%2").arg(from, 7, 10, QLatin1Char('0')).arg(archive ? "ZIP" : "TXT"),
                             from != i));
        file.bindValue(2, QStringLiteral("A:\\"));
        file.bindValue(3, sizeOf(from));
        file.bindValue(4, start.addSecs(i * 60LL).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        file.bindValue(5, archive ? 1 : 0);
        file.bindValue(6, i % 50 == 0 ? QStringLiteral("a fine Game %1").arg(gameNumber(i))
                                      : QStringLiteral("notes %1").arg(i));
        CatalogStatements::execute(file);
        if (archive) {
            archives.append(file.lastInsertId().toLongLong());
        }
    }
    for (int i = 0; i < files; ++i) {
        const int from = source(i);
        const QDateTime stamp = start.addSecs(i * 90LL);
        entry.bindValue(0, archives.at((i / entriesPerArchive) % archives.size()));
        entry.bindValue(1, i % 1000 == 3
                               ? QStringLiteral("game%1.exe").arg(i / 1000)
                               : spelled(QStringLiteral("e%1.dat").arg(from, 7, 10, QLatin1Char('0')), from != i));
        entry.bindValue(2, stamp.toString(QStringLiteral("MM-dd-yy")));
        entry.bindValue(3, stamp.toString(QStringLiteral("HH:mm")));
        entry.bindValue(4, sizeOf(from));
        entry.bindValue(5, i % 50 == 1 ? QStringLiteral("the GAME %1").arg(gameNumber(i))
                                       : QStringLiteral("data %1").arg(i));
        CatalogStatements::execute(entry);
    }
    catalog->database().commit();
}
