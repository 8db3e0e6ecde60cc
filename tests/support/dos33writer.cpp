#include "support/dos33writer.h"

#include <QtEndian>

namespace {

constexpr qsizetype sectorBytes = 256;

qsizetype at(int track, int sector)
{
    return (qsizetype(track) * 16 + sector) * sectorBytes;
}

} // namespace

namespace Dos33Writer {

QByteArray write(const QList<File> &files, int volume)
{
    QByteArray disk(35 * 16 * sectorBytes, '\0');
    const qsizetype vtoc = at(17, 0);
    disk[vtoc + 1] = 17; // the catalog's first sector: track 17 sector 15, then down to sector 1
    disk[vtoc + 2] = 15;
    disk[vtoc + 3] = 3;
    disk[vtoc + 6] = char(volume);
    disk[vtoc + 0x27] = char(122);
    disk[vtoc + 0x34] = 35;
    disk[vtoc + 0x35] = 16;
    qToLittleEndian<quint16>(sectorBytes, disk.data() + vtoc + 0x36);
    for (int sector = 15; sector > 1; --sector) {
        disk[at(17, sector) + 1] = 17;
        disk[at(17, sector) + 2] = char(sector - 1);
    }
    // Sectors are handed out from track 18 on, each track's from sector 15 down.
    QList<std::pair<int, int>> used;
    int track = 18;
    int sector = 16;
    const auto allocate = [&] {
        if (--sector < 0) {
            ++track;
            sector = 15;
        }
        used.append({track, sector});
        return std::pair{track, sector};
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const File &file = files.at(i);
        const qsizetype dataSectors = (file.contents.size() + sectorBytes - 1) / sectorBytes;
        const auto list = allocate(); // one list holds 122 sectors: enough for these fixtures
        for (qsizetype d = 0; d < dataSectors; ++d) {
            const auto [dataTrack, dataSector] = allocate();
            disk[at(list.first, list.second) + 0x0C + d * 2] = char(dataTrack);
            disk[at(list.first, list.second) + 0x0D + d * 2] = char(dataSector);
            const QByteArray part = file.contents.mid(d * sectorBytes, sectorBytes);
            disk.replace(at(dataTrack, dataSector), part.size(), part);
        }
        // Seven entries of 35 bytes a catalog sector, from 0x0B.
        const qsizetype entry = at(17, int(15 - i / 7)) + 0x0B + (i % 7) * 35;
        disk[entry] = char(list.first);
        disk[entry + 1] = char(list.second);
        disk[entry + 2] = char(file.type);
        for (qsizetype c = 0; c < 30; ++c) {
            disk[entry + 3 + c] = char(c < file.name.size() ? uchar(file.name[c]) | 0x80 : 0xA0);
        }
        qToLittleEndian<quint16>(quint16(dataSectors + 1), disk.data() + entry + 0x21);
    }
    // The free sectors: all but tracks 0 (DOS itself) and 17 and the files'; a set bit is free,
    // sector 15 in the top bit of a track's first byte.
    for (int t = 0; t < 35; ++t) {
        if (t != 0 && t != 17) {
            disk[vtoc + 0x38 + t * 4] = char(0xFF);
            disk[vtoc + 0x38 + t * 4 + 1] = char(0xFF);
        }
    }
    for (const auto &[t, s] : used) {
        const qsizetype byte = vtoc + 0x38 + t * 4 + (s >= 8 ? 0 : 1);
        disk[byte] = char(uchar(disk[byte]) & ~(1 << (s % 8)));
    }
    return disk;
}

} // namespace Dos33Writer
