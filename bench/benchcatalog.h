#pragma once

// The large catalog the benchmarks read: files F0000000.TXT... on disks of 1,000 files, every
// 100th file an archive; entries e0000000.dat... in archives of 100 entries, as many entries as
// files. One note in 50 speaks of a game, among files and entries alike. With duplicateEvery, on
// every second disk every duplicateEvery-th file and entry repeats the one a disk before it, its
// name in small letters and its size the same, so each such pair is a duplicate across disks.

#include "catalog/catalog.h"
#include "catalog/statements.h"

#include <QSqlQuery>
#include <QString>

inline void makeBenchCatalog(const QString &path, int files, int duplicateEvery = 0)
{
    constexpr int filesPerDisk = 1000;
    constexpr int entriesPerArchive = 100;
    // The row a row repeats: itself, or the one a disk before on every second disk.
    const auto source = [&](int i) {
        const bool repeats = duplicateEvery > 0 && i % duplicateEvery == 0 && (i / filesPerDisk) % 2 == 1;
        return repeats ? i - filesPerDisk : i;
    };
    const auto spelled = [](const QString &name, bool repeated) { return repeated ? name.toLower() : name; };
    const auto sizeOf = [](int i) { return (qint64(i) * 7919) % 1000003; };

    auto catalog = Catalog::create(path);
    catalog->database().transaction();
    QSqlQuery disk = CatalogStatements::prepare(*catalog, QStringLiteral("INSERT INTO DISKS (DiskName) VALUES (?)"));
    QSqlQuery file = CatalogStatements::prepare(
        *catalog, QStringLiteral("INSERT INTO Files (ID, FileName, FilePath, FileSize, ZipInfo, FileDesc) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
    QSqlQuery entry = CatalogStatements::prepare(
        *catalog, QStringLiteral("INSERT INTO ZipInfo (FileID, ItemFileName, ItemUncompressed, ItemComments) "
                                 "VALUES (?, ?, ?, ?)"));
    QList<qint64> archives;
    qint64 diskId = 0;
    for (int i = 0; i < files; ++i) {
        if (i % filesPerDisk == 0) {
            disk.bindValue(0, QStringLiteral("Disk %1").arg(i / filesPerDisk));
            CatalogStatements::execute(disk);
            diskId = disk.lastInsertId().toLongLong();
        }
        const bool archive = i % 100 == 0;
        const int from = archive ? i : source(i);
        file.bindValue(0, diskId);
        file.bindValue(1,
                       spelled(QStringLiteral("F%1.%2").arg(from, 7, 10, QLatin1Char('0')).arg(archive ? "ZIP" : "TXT"),
                               from != i));
        file.bindValue(2, QStringLiteral("A:\\"));
        file.bindValue(3, sizeOf(from));
        file.bindValue(4, archive ? 1 : 0);
        file.bindValue(5, i % 50 == 0 ? QStringLiteral("a fine Game %1").arg(i) : QStringLiteral("notes %1").arg(i));
        CatalogStatements::execute(file);
        if (archive) {
            archives.append(file.lastInsertId().toLongLong());
        }
    }
    for (int i = 0; i < files; ++i) {
        const int from = source(i);
        entry.bindValue(0, archives.at((i / entriesPerArchive) % archives.size()));
        entry.bindValue(1, spelled(QStringLiteral("e%1.dat").arg(from, 7, 10, QLatin1Char('0')), from != i));
        entry.bindValue(2, sizeOf(from));
        entry.bindValue(3, i % 50 == 1 ? QStringLiteral("the GAME %1").arg(i) : QStringLiteral("data %1").arg(i));
        CatalogStatements::execute(entry);
    }
    catalog->database().commit();
}
