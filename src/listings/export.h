#pragma once

#include "catalog/records.h"
#include "search/catalogsearch.h"

#include <QList>
#include <QString>

class Catalog;
class QIODevice;

// What an export writes: every disk with its files, one disk with its files, one archive's
// entries, or the rows of a list of search hits.
enum class ExportScope { Catalog, Disk, ArchiveEntries, SearchHits };

// CSV (RFC 4180, UTF-8, a header line, CRLF line ends) or one self-contained HTML page with a
// table per disk.
enum class ExportFormat { Csv, Html };

struct ExportRequest
{
    ExportScope scope = ExportScope::Catalog;
    ExportFormat format = ExportFormat::Csv;
    // Disk: the disk, its files in fileOrder.
    qint64 diskId = 0;
    FileOrder fileOrder = FileOrder::Natural;
    // ArchiveEntries: the archive's Files row.
    qint64 archiveFileId = 0;
    // SearchHits: the hits, written grouped by disk in the order the disks first occur.
    QList<SearchHit> hits;
    // Columns CRC32, MD5 and SHA1 after the others: a file's checksums, an entry's CRC-32 as its
    // archive records it, empty where they are not known.
    bool sums = false;
};

// What an export wrote. failure, when set, is why it stopped: the catalog could not be read (or
// the disk or archive is gone) or the output could not be written.
struct ExportOutcome
{
    qint64 rows = 0;
    QString failure;
};

// Writes the export to out as its rows are read: a disk's files a page at a time, so a catalog of
// a million files is never held at once. Every row carries the texts the grids show (sizes as
// "2,048", dates "03-Mar-98", times "2:07 PM") and the raw values (the size in bytes, the time
// stamp in ISO 8601), with the disk's and the row's notes.
ExportOutcome exportListing(const Catalog &catalog, const ExportRequest &request, QIODevice &out);

// A CSV field as RFC 4180 writes it: quoted, its quotes doubled, when it holds a comma, a quote,
// a CR or an LF.
QString csvField(const QString &text);
