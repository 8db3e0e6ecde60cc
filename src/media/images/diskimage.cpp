#include "media/images/diskimage.h"

#include "media/amiga/adfimage.h"
#include "media/cbm/cbmimage.h"
#include "media/cpm/cpmimage.h"
#include "media/fat/fatimage.h"
#include "media/hfs/hfsimage.h"
#include "media/iso/isoimage.h"

#include <array>

std::optional<OpenedMedium> openDiskImage(const QString &file)
{
    // The surest first: each reader takes an image unnamed for it only on signatures of its own,
    // FAT, which reads DOS 1.x diskettes by their size alone, comes late, and CP/M, which has no
    // signature but a directory that reads, last. A CD-ROM's first 32 KB are unused by ISO 9660,
    // so what it holds there could be taken for a FAT boot sector.
    constexpr std::array readers = {openIsoImage, openCbmImage, openHfsImage, openAdfImage, openFatImage, openCpmImage};
    // A reader that refuses a file named for it says why, unless a later one reads the file.
    std::optional<MediumError> refused;
    for (const auto reader : readers) {
        try {
            if (std::optional<OpenedMedium> opened = reader(file)) {
                return opened;
            }
        } catch (const MediumError &error) {
            if (!refused) {
                refused = error;
            }
        }
    }
    if (refused) {
        throw *refused;
    }
    return std::nullopt;
}
