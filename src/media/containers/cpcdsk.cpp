// CPC .DSK and Extended .DSK: a 256-byte disk block ("MV - CPCEMU Disk-File\r\nDisk-Info\r\n" or
// "EXTENDED CPC DSK File\r\nDisk-Info\r\n", the creator at 0x22, tracks at 0x30, sides at 0x31,
// and the size of every track: one for all at 0x32, or the extended form's high byte of each at
// 0x34, 0 for an unformatted track), then the tracks in order, cylinder by cylinder and side by
// side. A track's own 256-byte block ("Track-Info\r\n") gives its cylinder and side (0x10, 0x11),
// the extended form's data rate and recording mode (0x12, 0x13), the size code and count of its
// sectors (0x14, 0x15), and from 0x18 eight bytes a sector: C, H, R, N, the controller's status
// registers ST1 and ST2 as the dump read them, and the extended form's length of its data (more
// than one copy of the data: the copies differed, a weak sector).

#include "media/containers/bytereader.h"
#include "media/containers/containerformat.h"
#include "media/sectors/sectordisk.h"

namespace {

constexpr QByteArrayView plainMagic = "MV - CPC";
constexpr QByteArrayView extendedMagic = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";

int bidPlain(QByteArrayView head, qint64)
{
    return head.startsWith(plainMagic) ? 64 : 0;
}

int bidExtended(QByteArrayView head, qint64)
{
    return head.startsWith(extendedMagic) ? int(extendedMagic.size()) * 8 : 0;
}

SectorStatus statusOf(int st1, int st2)
{
    if (st1 & 0x20) { // a CRC error: in the data field when ST2 says so too, else in the ID field
        return st2 & 0x20 ? SectorStatus::DataCrcError : SectorStatus::HeaderCrcError;
    }
    if ((st1 & 0x05) || (st2 & 0x01)) { // no address mark, no data, no data mark
        return SectorStatus::Missing;
    }
    return st2 & 0x40 ? SectorStatus::DeletedData : SectorStatus::Good;
}

void decodeTracks(QByteArrayView bytes, SectorDisk &disk, bool extended)
{
    ByteReader in(bytes, disk.name());
    const QByteArrayView info = in.take(256);
    disk.container = extended ? QStringLiteral("Extended CPC DSK") : QStringLiteral("CPC DSK");
    disk.comment = QString::fromLatin1(info.sliced(0x22, 14).toByteArray().replace('\0', ' ')).trimmed();
    const int cylinders = quint8(info[0x30]);
    const int sides = quint8(info[0x31]);
    if (sides < 1 || sides > 2 || cylinders * sides > 204) { // the extended form's table holds 204 tracks
        in.fail(QStringLiteral("it says it has %1 tracks of %2 sides").arg(cylinders).arg(sides));
    }
    disk.cylinders = cylinders;
    disk.heads = sides;
    for (int n = 0; n < cylinders * sides; ++n) {
        const int trackBytes = extended ? quint8(info[0x34 + n]) * 256 : qFromLittleEndian<quint16>(info.data() + 0x32);
        if (trackBytes == 0) {
            continue; // unformatted: its sectors are missing
        }
        if (trackBytes < 256) {
            in.fail(QStringLiteral("its tracks are of %1 bytes").arg(trackBytes));
        }
        if (in.remaining() < 256) {
            break; // cut off: the tracks before stand, the rest are missing
        }
        const QByteArrayView block = in.take(std::min<qsizetype>(trackBytes, in.remaining()));
        if (!block.startsWith("Track-Info")) {
            in.fail(QStringLiteral("track %1 has no track information").arg(n));
        }
        ByteReader data(block, disk.name());
        data.skip(256);
        Track track;
        track.cylinder = quint8(block[0x10]);
        track.head = quint8(block[0x11]);
        if (track.head > 1) {
            in.fail(QStringLiteral("track %1 is on side %2").arg(n).arg(track.head));
        }
        if (extended) {
            static constexpr int rates[] = {0, 250, 500, 1000};
            track.dataRateKbps = rates[quint8(block[0x12]) & 0x03];
            const int mode = quint8(block[0x13]);
            track.encoding = mode == 1 ? Encoding::FM : mode == 2 ? Encoding::MFM : Encoding::Unknown;
        }
        const int trackSizeCode = quint8(block[0x14]);
        const int count = std::min<int>(quint8(block[0x15]), (256 - 0x18) / 8);
        for (int i = 0; i < count; ++i) {
            const QByteArrayView entry = block.sliced(0x18 + 8 * i, 8);
            Sector sector;
            sector.cylinder = quint8(entry[0]);
            sector.head = quint8(entry[1]);
            sector.id = quint8(entry[2]);
            const int sizeCode = std::min<int>(quint8(entry[3]), 6);
            const int size = 128 << sizeCode;
            const int stored =
                extended ? qFromLittleEndian<quint16>(entry.data() + 6) : 128 << std::min(trackSizeCode, 6);
            sector.status = statusOf(quint8(entry[4]), quint8(entry[5]));
            if (stored > data.remaining()) {
                sector.status = SectorStatus::Missing; // the track was cut off here
                track.sectors.append(std::move(sector));
                data.skip(data.remaining());
                continue;
            }
            const QByteArrayView copies = data.take(stored);
            if (sector.status != SectorStatus::Missing) {
                if (stored < size) {
                    sector.status = SectorStatus::Missing;
                } else {
                    sector.data = copies.first(size).toByteArray();
                    if (stored > size && stored % size == 0) {
                        sector.status = SectorStatus::Weak;
                    }
                }
            }
            track.sectors.append(std::move(sector));
        }
        disk.addTrack(std::move(track));
    }
}

void decodePlain(QByteArrayView bytes, SectorDisk &disk)
{
    decodeTracks(bytes, disk, false);
}

void decodeExtended(QByteArrayView bytes, SectorDisk &disk)
{
    decodeTracks(bytes, disk, true);
}

} // namespace

const ContainerFormat cpcDsk{"CPC DSK", bidPlain, decodePlain};
const ContainerFormat extendedCpcDsk{"Extended CPC DSK", bidExtended, decodeExtended};
