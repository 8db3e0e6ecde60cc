#include "media/images/diskimage.h"

#include "media/containers/containers.h"
#include "media/fat/fatimage.h"
#include "media/iso/isoimage.h"
#include "media/sectors/logicaldisk.h"

#include <array>

namespace {

using DiskReader = std::optional<OpenedMedium> (*)(const std::shared_ptr<LogicalDisk> &disk);

// The file system readers of a decoded disk, in the order they are asked.
constexpr std::array<DiskReader, 1> diskReaders{openFatDisk};

} // namespace

std::optional<OpenedMedium> openDiskImage(const QString &file)
{
    // A CD-ROM's first 32 KB are unused by ISO 9660, so a CD image is asked first: what it holds
    // there could be taken for a FAT boot sector.
    if (std::optional<OpenedMedium> cd = openIsoImage(file)) {
        return cd;
    }
    const std::shared_ptr<LogicalDisk> disk = openContainer(file);
    if (!disk) {
        return openFatImage(file); // a raw image
    }
    for (const DiskReader reader : diskReaders) {
        if (std::optional<OpenedMedium> opened = reader(disk)) {
            return opened;
        }
    }
    if (disk->quality().isEmpty()) {
        return std::nullopt; // packed, but no disk image
    }
    throw MediumError(QStringLiteral("%1 holds a disk (%2) whose file system Voldex does not read.")
                          .arg(file, disk->quality().container));
}
