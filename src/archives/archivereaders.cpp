/*
 * Chooses the reader for an archive's format, and holds what readers share: ARJ's and ARC's hand
 * their parsing function to readArchiveBytes, which turns a thrown DeviceFailed into a result.
 */
#include "archives/archivereaders.h"

#include "archives/archivebytes.h"

ArchiveListing readArchiveListing(QIODevice &archive, ArchiveFormat format)
{
    switch (format) {
    case ArchiveFormat::Zip:
        return readCentralDirectory(archive);
    case ArchiveFormat::Arj:
        return readArjDirectory(archive);
    case ArchiveFormat::Arc:
        return readArcDirectory(archive);
    case ArchiveFormat::Rar:
        return readRarDirectory(archive);
    case ArchiveFormat::SevenZip:
        return readSevenZipDirectory(archive);
    case ArchiveFormat::Lzh:
    case ArchiveFormat::Cab:
    case ArchiveFormat::Tar:
        // Leaves the switch for the libarchive call below, which needs the format to pick its
        // decoder.
        break;
    }
    return readLibarchiveDirectory(archive, format);
}

ArchiveListing listingOf(ZipDir::Result result, QList<ZipDirEntry> entries)
{
    ArchiveListing listing;
    listing.result = result;
    listing.entries = std::move(entries);
    return listing;
}

ArchiveListing readArchiveBytes(QIODevice &archive, ArchiveListing (*reader)(ArchiveBytes &))
{
    ArchiveBytes bytes(archive);
    try {
        return reader(bytes);
    } catch (const DeviceFailed &) {
        // Entries gathered before the failure are lost in the unwinding, so the list is empty,
        // never partial.
        return listingOf(ZipDir::DriveNotReady);
    }
}
