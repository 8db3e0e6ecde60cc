#include "media/images/diskimage.h"

#include "media/amiga/adfimage.h"
#include "media/apple/dos33image.h"
#include "media/apple/prodosimage.h"
#include "media/atari/stimage.h"
#include "media/cbm/cbmimage.h"
#include "media/containers/containers.h"
#include "media/cpm/cpmimage.h"
#include "media/fat/fatimage.h"
#include "media/hfs/hfsimage.h"
#include "media/iso/isoimage.h"
#include "media/sectors/logicaldisk.h"
#include "platform/countformat.h"
#include "platform/nativename.h"

#include <QFile>

#include <array>

namespace {

using DiskReader = std::optional<OpenedMedium> (*)(const std::shared_ptr<LogicalDisk> &disk);

// The file system readers of a decoded disk, in the order they are asked.
constexpr std::array<DiskReader, 1> diskReaders{openFatDisk};

// The disk a container file holds, read by the first file system reader that takes it; nothing
// when no container takes the file. Throws MediumError for a container whose disk none reads.
std::optional<OpenedMedium> openContainedDisk(const QString &file)
{
    const std::shared_ptr<LogicalDisk> disk = openContainer(file);
    if (!disk) {
        return std::nullopt; // a raw image, for the readers after this one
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

// The disks of the file's size, as "a 720 KB PC diskette"; empty when no disk is of that size.
QStringList disksOfSize(qint64 bytes)
{
    QStringList disks;
    struct Known
    {
        qint64 bytes;
        const char *disk;
    };
    static constexpr std::array known{
        Known{163840, "a 160 KB PC diskette"},         Known{184320, "a 180 KB PC diskette"},
        Known{327680, "a 320 KB PC diskette"},         Known{368640, "a 360 KB PC diskette"},
        Known{409600, "a 400 KB Macintosh diskette"},  Known{737280, "a 720 KB PC diskette"},
        Known{819200, "an 800 KB Macintosh diskette"}, Known{901120, "an Amiga DD diskette"},
        Known{1228800, "a 1.2 MB PC diskette"},        Known{1474560, "a 1.44 MB PC diskette"},
        Known{1802240, "an Amiga HD diskette"},        Known{2949120, "a 2.88 MB PC diskette"},
    };
    for (const Known &disk : known) {
        if (disk.bytes == bytes) {
            disks.append(QString::fromLatin1(disk.disk));
        }
    }
    if (const std::optional<CbmLayout> layout = cbmLayoutForSize(bytes)) {
        disks.append(QStringLiteral("a %1 disk").arg(layout->format()));
    }
    for (const CpmFormat *format : cpmFormatsOfSize(bytes)) {
        disks.append(QStringLiteral("a CP/M %1 disk").arg(QString::fromLatin1(format->name)));
    }
    disks.removeDuplicates();
    return disks;
}

// The first bytes as text, those that are no printable ASCII as "\x01".
QString shownBytes(QByteArrayView bytes)
{
    QString shown;
    for (const char byte : bytes) {
        const auto code = uchar(byte);
        shown += code >= 0x20 && code < 0x7F && code != '\\'
                     ? QString(QChar(code))
                     : QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
    }
    return shown;
}

} // namespace

std::optional<OpenedMedium> openDiskImage(const QString &file)
{
    // The surest first: each reader takes an image unnamed for it only on signatures of its own,
    // FAT, which reads DOS 1.x diskettes by their size alone, comes late, and CP/M, which has no
    // signature but a directory that reads, last. A CD-ROM's first 32 KB are unused by ISO 9660,
    // so what it holds there could be taken for a FAT boot sector. A diskette's dump in a
    // container is known by signatures of its own, and the raw images' readers come after it.
    constexpr std::array readers = {openIsoImage,    openContainedDisk, openCbmImage, openHfsImage, openAdfImage,
                                    openProdosImage, openDos33Image,    openStImage,  openFatImage, openCpmImage};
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
    // A file of a disk's size that no reader takes is a disk image none reads: say what it holds.
    const std::unique_ptr<QFile> device = openNativeFile(file);
    const QStringList disks = device ? disksOfSize(device->size()) : QStringList();
    if (disks.isEmpty()) {
        return std::nullopt;
    }
    throw MediumError(
        QStringLiteral("%1: no file system Voldex reads: %2 bytes, the size of %3, beginning '%4'.")
            .arg(file, formatCount(device->size()), disks.join(QStringLiteral(" or ")), shownBytes(device->read(4))));
}
