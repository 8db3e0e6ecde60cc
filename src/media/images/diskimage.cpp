#include "media/images/diskimage.h"

#include "media/fat/fatimage.h"
#include "media/iso/isoimage.h"

std::optional<OpenedMedium> openDiskImage(const QString &file)
{
    // A CD-ROM's first 32 KB are unused by ISO 9660, so a CD image is asked first: what it holds
    // there could be taken for a FAT boot sector.
    if (std::optional<OpenedMedium> cd = openIsoImage(file)) {
        return cd;
    }
    return openFatImage(file);
}
