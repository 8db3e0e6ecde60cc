// D88 and D77 (PC-98, FM-7, X1): a 0x2B0-byte header (the disk's name, NUL-ended, at 0; write
// protection at 0x1A; the medium at 0x1B: 0x00 2D, 0x10 2DD, 0x20 2HD, 0x30 1D, 0x40 1DD; the
// file's size at 0x1C; from 0x20 the offset of each track, cylinder by cylinder and head by head,
// 0 for none; some writers keep 160 of them, so the header ends at 0x2A0), then the tracks: each
// sector a 16-byte header (C, H, R, N, the track's count of sectors, 0x40 for FM, 0x10 for a
// deleted-data mark, the controller's status, and the size of the data that follows).

#include "media/containers/bytereader.h"
#include "media/containers/containerformat.h"
#include "media/sectors/sectordisk.h"

namespace {

constexpr qsizetype tableStart = 0x20;
constexpr int maxTracks = 164;

bool knownMedium(int medium)
{
    return medium == 0x00 || medium == 0x10 || medium == 0x20 || medium == 0x30 || medium == 0x40;
}

int bid(QByteArrayView head, qint64 size)
{
    if (head.size() < tableStart + 4 || !knownMedium(quint8(head[0x1B])) ||
        qFromLittleEndian<quint32>(head.data() + 0x1C) != size) {
        return 0;
    }
    // The file's size (32 bits), a medium it knows and a first track just past the table.
    const quint32 first = qFromLittleEndian<quint32>(head.data() + tableStart);
    return 40 + (first == 0x2A0 || first == 0x2B0 ? 16 : 0);
}

SectorStatus statusOf(int status, bool deleted)
{
    switch (status) {
    case 0x00:
    case 0x10:
        return deleted || status == 0x10 ? SectorStatus::DeletedData : SectorStatus::Good;
    case 0xA0:
        return SectorStatus::HeaderCrcError;
    case 0xB0:
        return SectorStatus::DataCrcError;
    default: // 0xE0 no address mark, 0xF0 no data mark, and what else a controller said
        return SectorStatus::Missing;
    }
}

void decode(QByteArrayView bytes, SectorDisk &disk)
{
    ByteReader in(bytes, disk.name());
    const QByteArrayView header = in.take(0x2A0);
    const int medium = quint8(header[0x1B]);
    if (!knownMedium(medium)) {
        in.fail(QStringLiteral("its medium is of an unknown kind"));
    }
    disk.container = QStringLiteral("D88");
    const QByteArrayView name = header.first(17);
    const qsizetype nameEnd = name.indexOf('\0');
    disk.comment = QString::fromLatin1(nameEnd < 0 ? name : name.first(nameEnd)).trimmed();
    const quint32 first = qFromLittleEndian<quint32>(header.data() + tableStart);
    const int tracks = first == 0x2A0 ? 160 : maxTracks;
    if (bytes.size() < tableStart + 4 * tracks) {
        in.fail(QStringLiteral("it is cut short"));
    }
    const int rate = medium == 0x20 ? 500 : 250;
    for (int n = 0; n < tracks; ++n) {
        const quint32 offset = qFromLittleEndian<quint32>(bytes.data() + tableStart + 4 * n);
        if (offset == 0) {
            continue;
        }
        if (offset < tableStart + 4 * quint32(tracks) || offset >= quint32(bytes.size())) {
            in.fail(QStringLiteral("track %1 lies outside the file").arg(n));
        }
        ByteReader track(bytes.sliced(offset), disk.name());
        Track read{n / 2, n % 2, Encoding::MFM, rate, {}};
        int count = 1;
        for (int i = 0; i < count; ++i) {
            const QByteArrayView record = track.take(16);
            if (i == 0) {
                count = qFromLittleEndian<quint16>(record.data() + 4);
                if (count > 255) {
                    track.fail(QStringLiteral("track %1 has %2 sectors").arg(n).arg(count));
                }
                read.encoding = record[6] & 0x40 ? Encoding::FM : Encoding::MFM;
            }
            Sector sector{quint8(record[0]),
                          quint8(record[1]),
                          quint8(record[2]),
                          {},
                          statusOf(quint8(record[8]), record[7] & 0x10)};
            const QByteArrayView data = track.take(qFromLittleEndian<quint16>(record.data() + 14));
            if (sector.status != SectorStatus::Missing) {
                sector.data = data.toByteArray();
            }
            read.sectors.append(std::move(sector));
        }
        disk.addTrack(std::move(read));
    }
}

} // namespace

const ContainerFormat d88{"D88", bid, decode};
