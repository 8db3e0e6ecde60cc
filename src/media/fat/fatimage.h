#pragma once

#include "media/systemdrives.h"
#include "platform/medium.h"

#include <QHash>

#include <memory>

class FatVolume;
class LogicalDisk;

// A raw FAT12, FAT16 or FAT32 disk image (a diskette image, .img .ima .vfd .flp .dsk, or the image
// of a FAT16 or FAT32 volume of any size), read directly and never written. Names are the 8.3 names as stored, decoded
// from code page 437 ("README.TXT", "GAMES"); long names are not read, so a file copied as
// "Long file name.txt" lists as "LONGFI~1.TXT". Deleted entries and the "." and ".." entries are
// left out; the volume label is listed with its attribute.
//
// A damaged image never hangs or crashes the reader: one that is no FAT volume or is cut short
// before its data area fails to open (saying what it holds when it is a volume of another kind,
// such as NTFS or exFAT, or a FAT volume whose boot sector is damaged); a damaged folder or file throws MediumError
// when it is listed or opened. A folder reached under two paths (a folder that contains itself, or cross-linked
// folders) is damaged on the second, so a walk of the tree always ends.
class FatImage final : public Medium
{
    Q_DISABLE_COPY_MOVE(FatImage)

public:
    // Opens the image file. Throws MediumError.
    explicit FatImage(const QString &imagePath);
    // Reads the image from a device open for reading and seekable; `name` names it in messages.
    // Throws MediumError.
    FatImage(std::unique_ptr<QIODevice> image, const QString &name);
    // Reads the disk a container decoded. A file whose clusters lie on a sector the dump lacks is
    // damaged, a folder there a damaged folder; a file's badSectors counts the sectors of its
    // data that were read with an error, as weak or not at all. Throws MediumError.
    explicit FatImage(std::shared_ptr<LogicalDisk> disk);
    ~FatImage() override;

    QList<MediumEntry> list(const QString &folder) override;
    std::unique_ptr<QIODevice> open(const QString &path) override;
    // The boot sector's serial number, and the label of the root folder's label entry or, when
    // the root holds none, the boot sector's.
    VolumeIdentity volumeIdentity() override;
    DumpQuality dumpQuality() override;

    // The free clusters of the FAT, in kilobytes.
    qint64 freeKB() const;
    // The drive the volume's geometry belongs to: 1 for 360 KB diskettes and the 160, 180 and
    // 320 KB ones read in the same drive, 2 for 1.2 MB, 3 for 720 KB, 4 for 1.44 MB and 6 for
    // 2.88 MB diskettes; 0 for every other size.
    int driveType() const;

private:
    struct Entry;
    struct Folder;

    Folder findFolder(const QString &path);
    // The clusters of a file's data; none when its chain is damaged or too short.
    std::optional<QList<quint32>> fileClusters(const Entry &file) const;
    QList<Entry> readFolder(const Folder &folder);
    MediumError damagedFolder(const QString &path) const;

    std::shared_ptr<FatVolume> m_volume;
    QHash<quint32, QString> m_listedFolders; // first cluster -> the path it was listed under
};

// The reader of image files for the drives (a MediumOpener): a file named as a diskette image
// (.img, .ima, .vfd, .flp, .dsk, in any letter case) is read as one and throws MediumError when it
// is none; any other file is taken when it reads as a FAT volume, throws MediumError when it holds
// a volume of a kind Voldex knows but does not read, and is left to others otherwise.
std::optional<OpenedMedium> openFatImage(const QString &file);
// The same for a disk a container decoded: nothing when it holds no FAT volume (nor one of a kind
// Voldex knows but does not read, which throws MediumError).
std::optional<OpenedMedium> openFatDisk(const std::shared_ptr<LogicalDisk> &disk);
