#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// A CP/M disk's geometry and file system parameters, as cpmtools' diskdefs describe the common
// formats: sector size, tracks, sectors a track, block size, directory entries, the sector skew
// and the tracks reserved for the system before the data.
struct CpmFormat
{
    const char *name;    // the machine, as the disk's Format shows it ("Kaypro II")
    const char *diskdef; // cpmtools' name of the format ("kpii")
    int sectorBytes;
    int tracks;
    int sectorsPerTrack;
    int blockBytes;
    int directoryEntries;
    int skew; // 0 or 1 for sectors in order
    int systemTracks;
    bool cpm3;
    int reservedDirectoryBlocks = 0; // where the format keeps more blocks for it than its entries fill

    qint64 imageBytes() const { return qint64(sectorBytes) * sectorsPerTrack * tracks; }
    // The blocks of the data area (the directory's among them), and the directory's.
    int blocks() const;
    int directoryBlocks() const;
    // Block numbers take two bytes in a directory entry on disks of more than 256 blocks.
    bool wideBlockNumbers() const { return blocks() > 256; }
    // Where the data area's logical sector lies in the image, through the skew.
    qint64 sectorOffset(qint64 logical) const;
};

// The formats whose raw images are this many bytes, the most common first.
QList<const CpmFormat *> cpmFormatsOfSize(qint64 bytes);
