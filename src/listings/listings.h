#pragma once

#include "catalog/records.h"

#include <QList>
#include <QString>

class PrintPage;

// The three printed listings, numbered as the list-choice dialog offers them.
enum class Listing : int { DisketteCatalog = 0, CurrentDiskFiles = 1, CurrentZipFiles = 2 };

// A text of a listing with its left edge at x (twips). It is neither cut nor wrapped: a long one
// runs on over the next column.
struct ListingText
{
    int x = 0;
    QString text;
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

// Prints the listing as one job in Arial 12: the page heading, then the rows 350 twips apart from
// y = 800; after a row that brings y past 14000 a new page starts with the heading again. Ends the
// job.
void printListing(const ListingPages &listing, PrintPage &page);
