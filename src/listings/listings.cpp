#include "listings/listings.h"

#include "platform/countformat.h"
#include "platform/printtarget.h"

#include <QLocale>

namespace {

constexpr int margin = 500;
constexpr int upperRule = 200;
constexpr int lowerRule = 550;
constexpr int headingY = 250;
constexpr int firstRowY = 800;
constexpr int rowPitch = 350;
constexpr int pageLimit = 14000;
constexpr int ruleWidth = 6;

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
    page.setBoldItalic(false);
}

} // namespace

ListingPages disketteCatalogListing(const QList<DiskRecord> &disks)
{
    ListingPages listing{{{500, QStringLiteral("Disk Name")},
                          {6000, QStringLiteral("Format")},
                          {7300, QStringLiteral("Capacity")},
                          {9200, QStringLiteral("Kbs Available")}},
                         {}};
    for (const DiskRecord &disk : disks) {
        listing.rows.append({{500, disk.DiskName},
                             {6000, disk.Format},
                             {7300, disk.Capacity},
                             {9200, formatCount(disk.SpaceAvailable)}});
    }
    return listing;
}

ListingPages diskFilesListing(const QString &diskName, const QList<FileRecord> &files)
{
    ListingPages listing{{{500, QStringLiteral("Files on ") + quoted(diskName)},
                          {6000, QStringLiteral("Size")},
                          {8000, QStringLiteral("Date & Time")}},
                         {}};
    for (const FileRecord &file : files) {
        listing.rows.append(
            QList<ListingText>{{500, file.FilePath + file.FileName}, {6000, formatCount(file.FileSize)}} +
            timeStamp(8000, file.TimeStamp));
    }
    return listing;
}

ListingPages zipFilesListing(const QString &archiveName, const QList<ZipEntryRecord> &entries)
{
    // The sizes stand 200 twips right of their headings.
    ListingPages listing{{{500, quoted(archiveName)},
                          {2800, QStringLiteral("Date")},
                          {4000, QStringLiteral("Time")},
                          {5200, QStringLiteral("Compressed")},
                          {7200, QStringLiteral("Uncompressed")},
                          {9500, QStringLiteral("Method")}},
                         {}};
    for (const ZipEntryRecord &entry : entries) {
        listing.rows.append({{500, entry.ItemFileName},
                             {2800, entry.ItemDate},
                             {4000, entry.ItemTime},
                             {5400, formatCount(entry.ItemCompressed)},
                             {7400, formatCount(entry.ItemUncompressed)},
                             {9500, entry.ItemMethod}});
    }
    return listing;
}

void printListing(const ListingPages &listing, PrintPage &page)
{
    page.setFont(QStringLiteral("Arial"), 12);
    printHeading(listing.headings, page);
    int y = firstRowY;
    for (const QList<ListingText> &row : listing.rows) {
        for (const ListingText &cell : row) {
            page.text({cell.x, y}, cell.text);
        }
        y += rowPitch;
        // The break follows the row that reaches the limit, whether or not another row comes.
        if (y > pageLimit) {
            page.newPage();
            printHeading(listing.headings, page);
            y = firstRowY;
        }
    }
    page.end();
}
