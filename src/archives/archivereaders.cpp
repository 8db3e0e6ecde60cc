/*
 * Hands an archive to its format's reader: ZIP, ARJ and ARC have one each, the others share one
 * that is told the format.
 */
#include "archives/archivereaders.h"

ArchiveListing readArchiveListing(QIODevice &archive, ArchiveFormat format)
{
    // Without a default label, a compiler can warn of a format not handled here.
    switch (format) {
    case ArchiveFormat::Zip:
        return readCentralDirectory(archive);
    case ArchiveFormat::Arj:
        return readArjDirectory(archive);
    case ArchiveFormat::Arc:
        return readArcDirectory(archive);
    case ArchiveFormat::Lzh:
    case ArchiveFormat::Cab:
    case ArchiveFormat::SevenZip:
    case ArchiveFormat::Rar:
    case ArchiveFormat::Tar:
        break;
    }
    return readLibarchiveDirectory(archive, format);
}
