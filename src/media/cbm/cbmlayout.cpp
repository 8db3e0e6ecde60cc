/*
 * Derives a disk's geometry from the size of its image and turns track and sector into a place in
 * it. sectorsOn sets the bounds, index checks against them and adds up the tracks before, and
 * offset scales the result to bytes.
 */
#include "media/cbm/cbmlayout.h"

#include <array>

namespace {

constexpr qint64 sectorBytes = 256;

// The 1541's zones: the outer tracks hold more sectors. The 1571's second side repeats them.
int zoneSectors(int track)
{
    if (track <= 17) {
        return 21;
    }
    if (track <= 24) {
        return 19;
    }
    return track <= 30 ? 18 : 17;
}

// Track 18 of a 1541 has 17 tracks of 21 sectors before it, so 18/0 has index 357 and offset 357 *
// 256 = 91392.
int sectorsBefore(const CbmLayout &layout, int track)
{
    if (layout.drive == CbmLayout::D1581) {
        return (track - 1) * 40;
    }
    int count = 0;
    for (int t = 1; t < track; ++t) {
        count += layout.sectorsOn(t);
    }
    return count;
}

} // namespace

int CbmLayout::sectorsOn(int track) const
{
    if (track < 1 || track > tracks) {
        return 0;
    }
    if (drive == D1581) {
        return 40;
    }
    // Track 53 of a 1571 is looked up as 53 - 35 = 18 and has 19 sectors.
    return zoneSectors(drive == D1571 && track > 35 ? track - 35 : track);
}

std::optional<int> CbmLayout::index(int track, int sector) const
{
    // A track outside the disk has 0 sectors, so this refuses it too.
    if (sector < 0 || sector >= sectorsOn(track)) {
        return std::nullopt;
    }
    return sectorsBefore(*this, track) + sector;
}

std::optional<qint64> CbmLayout::offset(int track, int sector) const
{
    if (const std::optional<int> at = index(track, sector)) {
        return *at * sectorBytes;
    }
    return std::nullopt;
}

QString CbmLayout::format() const
{
    switch (drive) {
    case D1571:
        return QStringLiteral("C128 1571");
    case D1581:
        return QStringLiteral("C64 1581");
    case D1541:
        break;
    }
    return QStringLiteral("C64 1541");
}

QString CbmLayout::capacity() const
{
    // Rounded down: 683 sectors are 170.75 KB and show as "170 KB".
    return QStringLiteral("%1 KB").arg(sectors * sectorBytes / 1024);
}

std::optional<CbmLayout> cbmLayoutForSize(qint64 bytes)
{
    struct Shape
    {
        CbmLayout::Drive drive;
        int tracks;
        int sectors;
    };
    constexpr std::array<Shape, 5> shapes = {{
        {CbmLayout::D1541, 35, 683},
        {CbmLayout::D1541, 40, 768},
        {CbmLayout::D1541, 42, 802},
        {CbmLayout::D1571, 70, 1366},
        {CbmLayout::D1581, 80, 3200},
    }};
    for (const Shape &shape : shapes) {
        for (const bool errors : {false, true}) {
            // An error byte for each sector makes it 257 bytes: 683 sectors take 174848 bytes
            // without them and 175531 with them. The size must match exactly.
            if (bytes == shape.sectors * (sectorBytes + (errors ? 1 : 0))) {
                return CbmLayout{shape.drive, shape.tracks, shape.sectors, errors};
            }
        }
    }
    return std::nullopt;
}
