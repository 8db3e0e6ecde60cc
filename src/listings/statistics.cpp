/*
 * Works out the figures of a catalog and turns them into captioned lines of text. gatherStatistics
 * goes through the disk rows for the space totals, where capacityKb decides for each disk how its
 * used space is found, and takes the counts from catalog queries. statisticsLines only formats
 * figures already gathered, so it needs no catalog.
 */
#include "listings/statistics.h"

#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/disks.h"
#include "catalog/files.h"
#include "platform/countformat.h"
#include "platform/nativename.h"

int capacityKb(const QString &capacity)
{
    static const QList<std::pair<QString, int>> table = {
        {QStringLiteral("1.44"), 1423}, {QStringLiteral("720"), 713},   {QStringLiteral("360"), 354},
        {QStringLiteral("1.2"), 1185},  {QStringLiteral("2.88"), 2863},
    };
    // The key must match a table text exactly: "720 KB" is cut to "720" and gives 713, while
    // "1.44MB", with no blank to cut at, stays whole and gives 0.
    const QString key = capacity.section(QLatin1Char(' '), 0, 0);
    for (const auto &[text, kb] : table) {
        if (key == text) {
            return kb;
        }
    }
    return 0;
}

CatalogStatistics gatherStatistics(const Catalog &catalog, const QString &catalogFolder, const QString &catalogPath)
{
    CatalogStatistics figures;
    const QList<DiskRecord> disks = catalog.disks(DiskOrder::DiskName);
    if (!disks.isEmpty()) {
        const QHash<qint64, qint64> fileBytes = fileBytesOfDisks(catalog);
        for (const DiskRecord &disk : disks) {
            // A medium of unknown size (no diskette format, say a folder of many gigabytes) has no
            // capacity to take its free space from: its files tell what it uses.
            const int known = capacityKb(disk.Capacity);
            // A capacity of 1423 with 423 free adds 1000. Without a capacity the disk's byte total
            // is rounded up once, not file by file: 2049 bytes give 3072 / 1024 = 3, and a disk
            // with no entry in the hash adds 0.
            figures.spaceUsed += known > 0 ? known - disk.SpaceAvailable : (fileBytes.value(disk.ID) + 1023) / 1024;
            figures.spaceAvailable += disk.SpaceAvailable;
        }
        figures.totalDisks = countDisks(catalog);
        figures.totalFiles = countFiles(catalog);
        figures.totalZips = countZipEntries(catalog);
        figures.totalArchives = countArchivesWithEntries(catalog);
    }
    // A server's catalog is named by its URL, as it was given.
    figures.databasePath = catalog.engine().isServer() ? catalogPath : catalogFolder.toLower();
    figures.databaseSize = catalog.engine().storageSize(catalog);
    return figures;
}

QList<StatisticsLine> statisticsLines(const CatalogStatistics &figures)
{
    // DiskGraph takes the second text as the object name of the value's label and draws its rules
    // before SpaceUsed and MDBPath, so renaming or moving a line changes the window too.
    return {
        {QStringLiteral("Total disks logged:"), QStringLiteral("TotalDisks"), formatCount(figures.totalDisks)},
        {QStringLiteral("Total files logged:"), QStringLiteral("TotalFiles"), formatCount(figures.totalFiles)},
        {QStringLiteral("Total archive entries logged:"), QStringLiteral("TotalZips"), formatCount(figures.totalZips)},
        {QStringLiteral("Total archives logged:"), QStringLiteral("TotalArchives"), formatCount(figures.totalArchives)},
        {QStringLiteral("Total space used (Kb):"), QStringLiteral("SpaceUsed"), formatCount(figures.spaceUsed)},
        {QStringLiteral("Space available (Kb):"), QStringLiteral("SpaceAvl"), formatCount(figures.spaceAvailable)},
        {QStringLiteral("Database path:"), QStringLiteral("MDBPath"), figures.databasePath},
        {QStringLiteral("Database size (bytes):"), QStringLiteral("MDBSize"), formatCount(figures.databaseSize)}};
}
