// Apple DiskCopy 4.2: an 84-byte header, big-endian (the disk's name as a Pascal string of up to
// 63 characters, the sizes of the data and of the tags at 0x40 and 0x44, the data's and the
// tags' checksums at 0x48 and 0x4C, the disk's format at 0x50: 0 a 400 KB and 1 an 800 KB GCR
// disk, 2 a 720 KB and 3 a 1440 KB MFM one; 0x0100 at 0x52), then the sectors' data in order, then
// their tags, which no file system reader needs. The data's checksum is verified: a disk whose
// data disagrees with it is refused, as no one can tell which sector is wrong.

#include "media/containers/bytereader.h"
#include "media/containers/containerformat.h"
#include "media/sectors/sectordisk.h"

namespace {

constexpr qsizetype headerBytes = 84;

int bid(QByteArrayView head, qint64 size)
{
    if (head.size() < headerBytes || quint8(head[0]) > 63 || qFromBigEndian<quint16>(head.data() + 0x52) != 0x0100 ||
        quint8(head[0x50]) > 3) {
        return 0;
    }
    const qint64 data = qFromBigEndian<quint32>(head.data() + 0x40);
    const qint64 tags = qFromBigEndian<quint32>(head.data() + 0x44);
    // The mark, a format in range, and sizes that add up to the file's.
    return headerBytes + data + tags == size && data % 512 == 0 ? 48 : 0;
}

quint32 checksum(QByteArrayView data)
{
    quint32 sum = 0;
    for (qsizetype at = 0; at + 1 < data.size(); at += 2) {
        sum += qFromBigEndian<quint16>(data.data() + at);
        sum = (sum >> 1) | (sum << 31);
    }
    return sum;
}

void decode(QByteArrayView bytes, SectorDisk &disk)
{
    ByteReader in(bytes, disk.name());
    const QByteArrayView header = in.take(headerBytes);
    const int format = quint8(header[0x50]);
    const qint64 dataBytes = qFromBigEndian<quint32>(header.data() + 0x40);
    if (format > 3 || dataBytes > SectorDisk::maxDecodedBytes) {
        in.fail(QStringLiteral("its header makes no sense"));
    }
    const QByteArrayView data = in.take(dataBytes);
    if (checksum(data) != qFromBigEndian<quint32>(header.data() + 0x48)) {
        in.fail(QStringLiteral("its data does not agree with its checksum"));
    }
    disk.container = QStringLiteral("DiskCopy 4.2");
    disk.comment = QString::fromLatin1(header.sliced(1, std::min<int>(quint8(header[0]), 63)));
    const bool gcr = format < 2;
    disk.cylinders = 80;
    disk.heads = format == 0 ? 1 : 2;
    qsizetype at = 0;
    for (int cylinder = 0; cylinder < disk.cylinders; ++cylinder) {
        for (int head = 0; head < disk.heads; ++head) {
            // A GCR disk's five zones of 16 cylinders hold 12 down to 8 sectors a track.
            const int count = gcr ? 12 - cylinder / 16 : format == 2 ? 9 : 18;
            Track track{cylinder, head, gcr ? Encoding::GCR : Encoding::MFM, gcr ? 0 : format == 2 ? 250 : 500, {}};
            for (int s = 0; s < count; ++s, at += 512) {
                // GCR sectors count from 0, MFM sectors from 1.
                Sector sector{cylinder, head, gcr ? s : s + 1, {}, SectorStatus::Missing};
                if (at + 512 <= data.size()) {
                    sector.data = data.sliced(at, 512).toByteArray();
                    sector.status = SectorStatus::Good;
                }
                track.sectors.append(std::move(sector));
            }
            if (gcr) {
                disk.trackSectors.append(count);
            }
            disk.addTrack(std::move(track));
        }
    }
}

} // namespace

const ContainerFormat diskCopy42{"DiskCopy 4.2", bid, decode};
