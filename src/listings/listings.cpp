/*
 * Lays out three catalog listings as texts at fixed x positions and draws them on a PrintPage. The
 * heading and row functions build one line of cells each; ListingPrinter places those lines from
 * top to bottom and starts new pages. CatalogListing reads what it needs in its constructor,
 * except file records, which print() fetches by pages of IDs. printListing draws a listing already
 * held in memory. On either route end() has to be the last call, since it closes the print job.
 */
#include "listings/listings.h"

#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "platform/countformat.h"
#include "platform/printtarget.h"

#include <QLocale>

#include <algorithm>

namespace {

// Positions and sizes are in twips. The heading texts stand between the two rules, and the rows
// start below them.
constexpr int margin = 500;
constexpr int upperRule = 200;
constexpr int lowerRule = 550;
constexpr int headingY = 250;
constexpr int firstRowY = 800;
constexpr int rowPitch = 350;
// Rows start at 800 and advance by 350, so after 38 single-line rows y is 14100, past this limit,
// and the page is full.
constexpr int pageLimit = 14000;
constexpr int ruleWidth = 6;
// The least room between a path and the next text of its row.
constexpr int textGap = 120;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "dd-mmm-yy hh:nn:ss" (05-Mar-94 14:07:09); a time stamp that cannot be formatted is left out.
QList<ListingText> timeStamp(int x, const QDateTime &stamp)
{
    if (!stamp.isValid()) {
        return {};
    }
    return {{x, QLocale().toString(stamp, QStringLiteral("dd-MMM-yy HH:mm:ss"))}};
}

void printHeading(const QList<ListingText> &headings, PrintPage &page)
{
    page.setLineWidth(ruleWidth);
    const int right = page.pageWidth() - margin;
    page.line({margin, upperRule}, {right, upperRule});
    page.line({margin, lowerRule}, {right, lowerRule});
    page.setBoldItalic(true);
    for (const ListingText &heading : headings) {
        page.text({heading.x, headingY}, heading.text);
    }
    // Switched off again so that rows are drawn, and their paths measured, in the plain face.
    page.setBoldItalic(false);
}

// The x positions are repeated in diskRow; move both together or the values leave their headings.
QList<ListingText> diskHeadings()
{
    return {{500, QStringLiteral("Disk Name")},
            {6000, QStringLiteral("Format")},
            {7300, QStringLiteral("Capacity")},
            {9200, QStringLiteral("Kbs Available")}};
}

QList<ListingText> diskRow(const DiskRecord &disk)
{
    return {{500, disk.DiskName}, {6000, disk.Format}, {7300, disk.Capacity}, {9200, formatCount(disk.SpaceAvailable)}};
}

QList<ListingText> fileHeadings(const QString &diskName)
{
    return {{500, QStringLiteral("Files on ") + quoted(diskName)},
            {6000, QStringLiteral("Size")},
            {8000, QStringLiteral("Date & Time")}};
}

QList<ListingText> fileRow(const FileRecord &file)
{
    // The path alone may take its own line. An invalid time stamp adds no cell, so the row then
    // ends with the size.
    return QList<ListingText>{{500, file.FilePath + file.FileName, true}, {6000, formatCount(file.FileSize)}} +
           timeStamp(8000, file.TimeStamp);
}

// The sizes stand 200 twips right of their headings.
QList<ListingText> entryHeadings(const QString &archiveName)
{
    return {
        {500, quoted(archiveName)},           {2800, QStringLiteral("Date")},         {4000, QStringLiteral("Time")},
        {5200, QStringLiteral("Compressed")}, {7200, QStringLiteral("Uncompressed")}, {9500, QStringLiteral("Method")}};
}

QList<ListingText> entryRow(const ZipEntryRecord &entry)
{
    return {{500, entry.ItemFileName},
            {2800, entry.ItemDate},
            {4000, entry.ItemTime},
            {5400, formatCount(entry.ItemCompressed)},
            {7400, formatCount(entry.ItemUncompressed)},
            {9500, entry.ItemMethod}};
}

template <typename Record, typename Row>
ListingPages listingOf(QList<ListingText> headings, const QList<Record> &records, Row row)
{
    ListingPages listing{std::move(headings), {}};
    listing.rows.reserve(records.size());
    for (const Record &record : records) {
        listing.rows.append(row(record));
    }
    return listing;
}

// Rows of a disk's files read in one query while a listing prints.
constexpr qsizetype filePageSize = 256;

} // namespace

ListingPages disketteCatalogListing(const QList<DiskRecord> &disks)
{
    return listingOf(diskHeadings(), disks, diskRow);
}

ListingPages diskFilesListing(const QString &diskName, const QList<FileRecord> &files)
{
    return listingOf(fileHeadings(diskName), files, fileRow);
}

ListingPages zipFilesListing(const QString &archiveName, const QList<ZipEntryRecord> &entries)
{
    return listingOf(entryHeadings(archiveName), entries, entryRow);
}

ListingPrinter::ListingPrinter(PrintPage &page, QList<ListingText> headings)
    : m_page(page)
    , m_headings(std::move(headings))
    , m_y(firstRowY)
{
    // The font comes first because the heading is drawn with it and row() measures paths in it.
    m_page.setFont(QStringLiteral("Arial"), 12);
    // Uses the member, as the parameter has been moved from.
    printHeading(m_headings, m_page);
}

void ListingPrinter::row(const QList<ListingText> &cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const ListingText &cell = cells.at(i);
        m_page.text({cell.x, m_y}, cell.text);
        // A path at 500 before a size at 6000 may be 5380 wide (500 + 5380 + 120 = 6000); at 5400
        // it reaches 6020, so y moves down and the size and date go on the next line. The last
        // cell has nothing to run into and is not measured.
        if (cell.ownLineWhenWide && i + 1 < cells.size() &&
            cell.x + m_page.textWidth(cell.text) + textGap > cells.at(i + 1).x) {
            m_y += rowPitch;
        }
    }
    m_y += rowPitch;
    // The break follows the row that reaches the limit, whether or not another row comes.
    if (m_y > pageLimit) {
        m_page.newPage();
        printHeading(m_headings, m_page);
        m_y = firstRowY;
        // A listing of exactly 38 single-line rows thus ends with a second page that holds only
        // the heading, and that page is counted.
        ++m_pages;
    }
}

int ListingPrinter::end()
{
    m_page.end();
    return m_pages;
}

void printListing(const ListingPages &listing, PrintPage &page)
{
    ListingPrinter printer(page, listing.headings);
    for (const QList<ListingText> &row : listing.rows) {
        printer.row(row);
    }
    printer.end();
}

// The catalog is kept by reference for print(), so it must outlive this object.
CatalogListing::CatalogListing(const Catalog &catalog, const ListingRequest &request)
    : m_catalog(catalog)
{
    switch (request.listing) {
    case Listing::DisketteCatalog:
        m_listing = disketteCatalogListing(catalog.disks(DiskOrder::DiskName));
        return;
    case Listing::CurrentDiskFiles: {
        const QList<DiskRecord> disks = catalog.disks(DiskOrder::DiskName);
        const auto disk = std::find_if(disks.cbegin(), disks.cend(),
                                       [&request](const DiskRecord &row) { return row.ID == request.diskId; });
        if (disk == disks.cend()) {
            throw CatalogError(QStringLiteral("The disk is no longer in the catalog"));
        }
        m_listing.headings = fileHeadings(disk->DiskName);
        m_fileIds = catalog.fileIds(request.diskId, request.fileOrder);
        return;
    }
    case Listing::CurrentZipFiles:
        break;
    }
    // Reached only for CurrentZipFiles, as the other cases return.
    const QList<FileRecord> archive = catalog.filesWithIds({request.archiveFileId});
    if (archive.isEmpty()) {
        throw CatalogError(QStringLiteral("The archive is no longer in the catalog"));
    }
    m_listing = zipFilesListing(archive.constFirst().FileName, zipEntriesOf(catalog, request.archiveFileId));
}

ListingOutcome CatalogListing::print(PrintPage &page) const
{
    ListingOutcome outcome;
    ListingPrinter printer(page, m_listing.headings);
    // For a disk's files this loop does nothing, and for the other listings the paged one below
    // does nothing.
    for (const QList<ListingText> &row : m_listing.rows) {
        printer.row(row);
        ++outcome.rows;
    }
    // The error is caught here, not passed on, so that end() below still closes the job and the
    // pages drawn so far are reported; rows counts just those drawn.
    try {
        for (qsizetype first = 0; first < m_fileIds.size(); first += filePageSize) {
            for (const FileRecord &file : m_catalog.filesInOrder(m_fileIds.mid(first, filePageSize))) {
                printer.row(fileRow(file));
                ++outcome.rows;
            }
        }
    } catch (const CatalogError &error) {
        outcome.failure = error.text();
    }
    outcome.pages = printer.end();
    return outcome;
}
