/*
 * Keeps a table of known disk layouts and works out a layout's block counts and byte offsets. An
 * image is looked up by its exact size, which several layouts can share, so the caller has to try
 * each one found.
 */
#include "media/cpm/cpmformat.h"

#include <algorithm>
#include <array>

namespace {

// From /etc/cpmtools/diskdefs. Formats of one size are told apart by their directories.
constexpr std::array<CpmFormat, 9> formats = {{
    {"IBM 3740", "ibm-3740", 128, 77, 26, 1024, 64, 6, 2, false},
    {"Kaypro II", "kpii", 512, 40, 10, 1024, 64, 0, 1, false, 4},
    {"Osborne 1", "osborne1", 1024, 40, 5, 1024, 64, 0, 3, false},
    {"Kaypro IV", "kpiv", 512, 80, 10, 2048, 64, 0, 1, false, 2},
    {"Epson QX-10", "epsqx10", 512, 40, 20, 2048, 128, 0, 2, false},
    {"Amstrad CPC data", "cpcdata", 512, 40, 9, 1024, 64, 1, 0, true},
    {"Amstrad CPC system", "cpcsys", 512, 40, 9, 1024, 64, 1, 2, true},
    {"Amstrad PCW", "pcw", 512, 40, 9, 1024, 64, 1, 1, true},
    {"P112", "p112", 512, 160, 18, 2048, 256, 1, 2, true},
}};

} // namespace

int CpmFormat::blocks() const
{
    // Rounds down, so a last partial block is not counted: IBM 3740 has 75 * 26 * 128 = 249,600
    // bytes, or 243 blocks.
    return int(qint64(tracks - systemTracks) * sectorsPerTrack * sectorBytes / blockBytes);
}

int CpmFormat::directoryBlocks() const
{
    // Kaypro II's 64 entries fill 2 blocks, but the 4 reserved for them win.
    return std::max(reservedDirectoryBlocks, (directoryEntries * 32 + blockBytes - 1) / blockBytes);
}

qint64 CpmFormat::sectorOffset(qint64 logical) const
{
    const qint64 track = systemTracks + logical / sectorsPerTrack;
    int sector = int(logical % sectorsPerTrack);
    // With 26 sectors and a skew of 6 the order runs 0, 6, 12, 18, 24, 4 and on to 20; the next
    // step lands on 0, which is taken, so logical sector 13 is physical sector 1.
    if (skew > 1) {
        // The n-th logical sector is `skew` sectors on from the one before, moving on to the next
        // sector still free when that one is taken.
        std::vector<bool> taken(std::size_t(sectorsPerTrack), false);
        int physical = 0;
        for (int i = 0; i <= sector; ++i) {
            while (taken[std::size_t(physical)]) {
                physical = (physical + 1) % sectorsPerTrack;
            }
            taken[std::size_t(physical)] = true;
            if (i < sector) {
                physical = (physical + skew) % sectorsPerTrack;
            }
        }
        sector = physical;
    }
    return (track * sectorsPerTrack + sector) * sectorBytes;
}

QList<const CpmFormat *> cpmFormatsOfSize(qint64 bytes)
{
    // Keeps the table's order, which settles ties in CpmImage's constructor.
    QList<const CpmFormat *> found;
    for (const CpmFormat &format : formats) {
        if (format.imageBytes() == bytes) {
            found.append(&format);
        }
    }
    return found;
}
