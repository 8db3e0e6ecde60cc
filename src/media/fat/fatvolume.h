#pragma once

#include "platform/medium.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class LogicalDisk;

// Where the parts of a FAT12, FAT16 or FAT32 volume lie, as its boot sector describes them.
struct FatLayout
{
    qint64 clusterBytes = 0;
    qint64 fatOffset = 0;  // the first copy of the FAT
    qint64 fatBytes = 0;   // the bytes of that copy that hold the entries of the volume's clusters
    qint64 rootOffset = 0; // FAT12 and FAT16: the root folder's area of its own
    int rootEntries = 0;
    quint32 rootCluster = 0; // FAT32: the first cluster of the root folder, a chain like any folder's
    qint64 dataOffset = 0;   // where cluster 2, the first of the data area, begins
    int clusterCount = 0;    // the data area holds clusters 2 to clusterCount + 1
    int fatBits = 12;        // 12, 16 or 32 (of which FAT32 uses 28)
    qint64 capacity = 0;     // the volume's size in bytes
    // Read from the boot sector's parameter block, not the standard layout of a DOS 1.x diskette.
    bool parameterBlock = false;
};

// The layout the image's first sectors describe: the boot sector's parameter block or, on DOS 1.x
// diskettes, which have none, the standard layout of the image's size. None when the bytes are not
// a FAT volume. `head` is the start of the image (at least 515 bytes when it has them).
std::optional<FatLayout> readFatLayout(QByteArrayView head, qint64 imageSize);

// What the boot sector of a volume of that layout says of the volume: the label and serial number
// of its extended parameter block (at 0x26 on FAT12 and FAT16, at 0x42 on FAT32), the serial shown
// as "1A2B-3C4D", high word first. None of either without that block, no label where it says
// "NO NAME", no serial where it is zero.
VolumeIdentity bootSectorIdentity(QByteArrayView boot, const FatLayout &layout);

// A label as FAT stores it, eleven characters padded with blanks (a NUL read as one), without
// the padding; "NO NAME", which formatters write for none, reads as empty.
QString fatLabel(const QString &stored);

// What the start of an image that is no FAT volume readFatLayout takes holds, when it is a kind
// of volume Voldex knows by its signature but does not read: "an NTFS volume", "an exFAT volume",
// "a FAT32 volume with a damaged boot sector", "a partitioned hard disk"; empty otherwise.
// `head` is the image's first fatHeadBytes bytes, enough for every signature looked at.
QString unreadVolumeKind(QByteArrayView head);
constexpr qsizetype fatHeadBytes = 4096;

// The disk's first fatHeadBytes bytes, or as many of them as its dump holds. Throws MediumError
// when its boot sector cannot be read.
QByteArray readFatHead(LogicalDisk &disk);

// An opened FAT image: its layout, its active FAT in memory and reads from the disk the image
// holds. Every cluster number it hands out lies inside the image.
class FatVolume final
{
    Q_DISABLE_COPY_MOVE(FatVolume)

public:
    // Throws MediumError when the device holds no FAT volume (naming what it holds instead when
    // that is a volume of a kind Voldex knows but does not read) or is cut short before its data
    // area, or its FAT or root folder lies on a sector the dump lacks.
    explicit FatVolume(std::shared_ptr<LogicalDisk> disk);

    const FatLayout &layout() const { return m_layout; }
    const VolumeIdentity &bootIdentity() const { return m_bootIdentity; }
    const QString &name() const;
    LogicalDisk &disk() const { return *m_disk; }
    qint64 freeClusters() const;

    // The chain that starts at `first`, at most `limit` clusters long. None when it is damaged:
    // it starts or runs outside the data area, passes a free or bad cluster, loops, or reaches
    // clusters the image does not hold.
    std::optional<QList<quint32>> chain(quint32 first, qsizetype limit) const;

    // Reads bytes of the image; false when the image ends early, the range holds a sector the dump
    // lacks, or the device fails.
    bool read(qint64 offset, char *data, qint64 length);
    // The damaged sectors under the clusters (of clusterBytes each).
    int badSectors(const QList<quint32> &clusters) const;
    qint64 clusterOffset(quint32 cluster) const { return m_layout.dataOffset + (cluster - 2) * m_layout.clusterBytes; }

private:
    std::shared_ptr<LogicalDisk> m_disk;
    FatLayout m_layout;
    VolumeIdentity m_bootIdentity;
    std::vector<quint32> m_fat; // FAT12 and FAT16 values are widened: their end marks read as FAT32's
    qint64 m_imageSize = 0;
};
