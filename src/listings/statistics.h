#pragma once

#include <QList>
#include <QString>

class Catalog;

// The figures of the statistics window, worked out once when it opens.
struct CatalogStatistics
{
    qint64 totalDisks = 0;
    qint64 totalFiles = 0;
    qint64 totalZips = 0;     // entries inside logged archives
    qint64 totalArchives = 0; // the archives those entries belong to
    // Kb: the logged disks' capacity less their free space; for a medium of no known capacity
    // (a folder, a CD), the sizes of its files.
    qint64 spaceUsed = 0;
    qint64 spaceAvailable = 0; // Kb
    QString databasePath;      // the catalog folder, in lower case
    qint64 databaseSize = 0;   // bytes
};

// The data capacity in Kb of a formatted diskette, looked up by the text of its capacity before
// the first blank ("1.44 MB" -> 1423); 0 for a text that is not in the table.
int capacityKb(const QString &capacity);

// With no disk in the catalog the catalog figures stay 0; the path and size are always filled.
// Throws CatalogError when the catalog cannot be read.
CatalogStatistics gatherStatistics(const Catalog &catalog, const QString &catalogFolder, const QString &catalogPath);

// One line of the statistics as the window and the command line show it: the caption, the name of
// the window's control that shows the value, and the value as text.
struct StatisticsLine
{
    QString caption;
    QString name;
    QString value;
};

// The eight lines, in the window's order: disks, files, archive entries, archives, space used,
// space available, the catalog's folder and its size in bytes.
QList<StatisticsLine> statisticsLines(const CatalogStatistics &figures);
