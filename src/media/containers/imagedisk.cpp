// ImageDisk (.IMD): an ASCII header "IMD 1.18: 12/03/2004 10:20:30", the comment after it up to
// a 0x1A, then each track as written: its mode (data rate and FM or MFM), cylinder, head (bit 7:
// a map of the sectors' cylinders follows, bit 6: of their heads), count of sectors, size code
// (0 to 6 for 128 << n bytes; 0xFF: a table of sizes follows), the sectors' IDs, then per sector
// a type byte and its data, whole or as one fill byte.

#include "media/containers/bytereader.h"
#include "media/containers/containerformat.h"
#include "media/sectors/sectordisk.h"

#include <array>

namespace {

struct Mode
{
    int kbps;
    Encoding encoding;
};
constexpr std::array modes{Mode{500, Encoding::FM},  Mode{300, Encoding::FM},  Mode{250, Encoding::FM},
                           Mode{500, Encoding::MFM}, Mode{300, Encoding::MFM}, Mode{250, Encoding::MFM}};

int bid(QByteArrayView head, qint64)
{
    // The magic and the end of the comment, which the header's first 512 bytes nearly always hold.
    if (!head.startsWith("IMD ")) {
        return 0;
    }
    return head.contains('\x1A') ? 40 : 32;
}

void decode(QByteArrayView bytes, SectorDisk &disk)
{
    ByteReader in(bytes, disk.name());
    const qsizetype end = bytes.indexOf('\x1A');
    if (end < 0) {
        in.fail(QStringLiteral("its header does not end"));
    }
    const QString header = QString::fromLatin1(in.take(end));
    in.skip(1);
    const qsizetype lineEnd = header.indexOf(u'\n');
    const QString first = header.first(lineEnd < 0 ? header.size() : lineEnd).trimmed();
    // "IMD 1.18: date time": the version is what stands before the colon.
    disk.container = QStringLiteral("ImageDisk ") + first.mid(4).section(u':', 0, 0).trimmed();
    disk.comment = lineEnd < 0 ? QString() : header.sliced(lineEnd + 1).trimmed();
    disk.comment.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    while (!in.atEnd()) {
        const int mode = in.u8();
        Track track;
        track.cylinder = in.u8();
        const int headFlags = in.u8();
        track.head = headFlags & 0x3F;
        const int count = in.u8();
        const int sizeCode = in.u8();
        if (mode >= int(modes.size()) || track.head > 1 || (sizeCode > 6 && sizeCode != 0xFF)) {
            in.fail(QStringLiteral("a track header at byte %1 makes no sense").arg(in.position() - 5));
        }
        track.dataRateKbps = modes[mode].kbps;
        track.encoding = modes[mode].encoding;
        const QByteArrayView ids = in.take(count);
        const QByteArrayView cylinders = headFlags & 0x80 ? in.take(count) : QByteArrayView();
        const QByteArrayView heads = headFlags & 0x40 ? in.take(count) : QByteArrayView();
        const QByteArrayView sizes = sizeCode == 0xFF ? in.take(2 * count) : QByteArrayView();
        for (int i = 0; i < count; ++i) {
            Sector sector;
            sector.id = quint8(ids[i]);
            sector.cylinder = cylinders.isEmpty() ? track.cylinder : quint8(cylinders[i]);
            sector.head = heads.isEmpty() ? track.head : quint8(heads[i]);
            const int size = sizes.isEmpty() ? 128 << sizeCode : qFromLittleEndian<quint16>(sizes.data() + 2 * i);
            if (size > 16384) {
                in.fail(QStringLiteral("a sector of cylinder %1 holds %2 bytes").arg(track.cylinder).arg(size));
            }
            // 0 no data; 1 data, 2 one fill byte; 3 and 4 the same with a deleted-data mark;
            // 5 to 8 those four read with a data error.
            const int type = in.u8();
            if (type > 8) {
                in.fail(QStringLiteral("a sector of cylinder %1 is of an unknown type").arg(track.cylinder));
            }
            if (type == 0) {
                sector.status = SectorStatus::Missing;
            } else {
                const bool compressed = type % 2 == 0;
                sector.data = compressed ? QByteArray(size, char(in.u8())) : in.take(size).toByteArray();
                const bool deleted = type == 3 || type == 4 || type == 7 || type == 8;
                sector.status = type >= 5 ? SectorStatus::DataCrcError
                                : deleted ? SectorStatus::DeletedData
                                          : SectorStatus::Good;
            }
            track.sectors.append(std::move(sector));
        }
        disk.addTrack(std::move(track));
    }
}

} // namespace

const ContainerFormat imageDisk{"ImageDisk", bid, decode};
