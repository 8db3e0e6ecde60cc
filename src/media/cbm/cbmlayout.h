#pragma once

#include <QString>

#include <optional>

// The drive a Commodore disk image was taken from, told by the image's size alone: 35, 40 or 42
// tracks of a 1541 (.d64), the 70 of a 1571 (.d71) or the 80 of a 1581 (.d81), each with or
// without the error byte per sector that some dumps append.
struct CbmLayout
{
    enum Drive { D1541, D1571, D1581 };

    Drive drive = D1541;
    int tracks = 35;
    int sectors = 683;       // in the whole image
    bool errorBytes = false; // one a sector after the last: 0 or 1 read well, others are the drive's errors

    // Where the sector's 256 bytes lie in the image; none for a track or sector the disk has not.
    std::optional<qint64> offset(int track, int sector) const;
    // Its place among the disk's sectors, 0 for track 1 sector 0; none as for offset.
    std::optional<int> index(int track, int sector) const;
    int sectorsOn(int track) const;

    int directoryTrack() const { return drive == D1581 ? 40 : 18; }
    // "C64 1541", and the capacity as the drive formats it ("170 KB").
    QString format() const;
    QString capacity() const;
};

std::optional<CbmLayout> cbmLayoutForSize(qint64 bytes);
