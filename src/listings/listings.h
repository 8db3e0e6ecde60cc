#pragma once

#include "catalog/records.h"

#include <QList>
#include <QString>

class Catalog;
class PrintPage;

// The three printed listings, numbered as the list-choice dialog offers them.
enum class Listing : int { DisketteCatalog = 0, CurrentDiskFiles = 1, CurrentZipFiles = 2 };

// A text of a listing with its left edge at x (twips). It is neither cut nor wrapped: a long one
// runs on over the next column, unless it is a path (ownLineWhenWide) that would reach the next
// text of its row: the path then has a line of its own and the row's other texts follow on the
// next line.
struct ListingText
{
    int x = 0;
    QString text;
    bool ownLineWhenWide = false;
};

// A listing ready to print: the heading texts every page starts with, then one line per row.
struct ListingPages
{
    QList<ListingText> headings;
    QList<QList<ListingText>> rows;
};

// Every disk, in the order given (by disk name).
ListingPages disketteCatalogListing(const QList<DiskRecord> &disks);
// The files of one disk, in the order given (the file grid's).
ListingPages diskFilesListing(const QString &diskName, const QList<FileRecord> &files);
// The entries of one archive, in the order given (as logged).
ListingPages zipFilesListing(const QString &archiveName, const QList<ZipEntryRecord> &entries);

// One print job of a listing, drawn as its rows come: Arial 12, the page heading, then the rows
// 350 twips apart from y = 800 (a row whose path has a line of its own takes two); after a row
// that brings y past 14000 a new page starts with the heading again.
class ListingPrinter final
{
    Q_DISABLE_COPY_MOVE(ListingPrinter)

public:
    // Starts the job with the first page's heading.
    ListingPrinter(PrintPage &page, QList<ListingText> headings);
    void row(const QList<ListingText> &cells);
    // Ends the job and returns how many pages it drew.
    int end();

private:
    PrintPage &m_page;
    QList<ListingText> m_headings;
    int m_y;
    int m_pages = 1;
};

// Prints the listing as one job (as ListingPrinter draws it) and ends the job.
void printListing(const ListingPages &listing, PrintPage &page);

// Which listing the print command prints, and of what.
struct ListingRequest
{
    Listing listing = Listing::DisketteCatalog;
    // CurrentDiskFiles: the disk whose files are listed, in the file grid's order.
    qint64 diskId = 0;
    FileOrder fileOrder = FileOrder::Natural;
    // CurrentZipFiles: the archive's Files row.
    qint64 archiveFileId = 0;
};

// What a printed listing drew. failure, when set, is the engine's text for rows that could not be
// read during the job: the job was ended after the rows read before them.
struct ListingOutcome
{
    int pages = 0;
    int rows = 0;
    QString failure;
};

// The print command's listing, read from the catalog: the disks by name, or one archive's entries
// as logged, read whole; of a disk's files only the FileIDs in the requested order are read here,
// their rows a page at a time while they print, so a disk of 100,000 files is never held at once.
class CatalogListing final
{
public:
    // Throws CatalogError when the catalog cannot be read, or the disk or archive is not in it.
    CatalogListing(const Catalog &catalog, const ListingRequest &request);

    // Prints the listing on page as one job and ends the job.
    ListingOutcome print(PrintPage &page) const;

private:
    const Catalog &m_catalog;
    // The heading, with the rows read whole (none for a disk's files).
    ListingPages m_listing;
    QList<qint64> m_fileIds;
};
