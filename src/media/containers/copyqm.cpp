// CopyQM (.CQM): a 133-byte header ("CQ\x14", a DOS parameter block from 0x03: sector size, and at
// 0x10 sectors per track and at 0x12 heads; a description at 0x1C, the density at 0x59, the used
// and total cylinders at 0x5A and 0x5B, the comment's length at 0x6F, the first sector's number
// less one at 0x71, and at 0x84 the byte that makes the header's bytes sum to 0), the comment,
// then the disk's sectors in order, packed in runs: a signed 16-bit count, positive for that many
// bytes as they are, negative for one byte repeated that many times. The dump ends after the used
// cylinders; the sectors past its end were not copied.

#include "media/containers/bytereader.h"
#include "media/containers/containerformat.h"
#include "media/sectors/sectordisk.h"

#include <numeric>

namespace {

constexpr qsizetype headerBytes = 133;

bool checksumAgrees(QByteArrayView head)
{
    return head.size() >= headerBytes && std::accumulate(head.begin(), head.begin() + headerBytes, 0,
                                                         [](int sum, char c) { return sum + quint8(c); }) %
                                                 256 ==
                                             0;
}

int bid(QByteArrayView head, qint64)
{
    return head.startsWith("CQ\x14") && checksumAgrees(head) ? 32 : 0;
}

QString latin1Text(QByteArrayView bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? bytes : bytes.first(end)).trimmed();
}

void decode(QByteArrayView bytes, SectorDisk &disk)
{
    ByteReader in(bytes, disk.name());
    const QByteArrayView header = in.take(headerBytes);
    if (!checksumAgrees(header)) {
        in.fail(QStringLiteral("its header's checksum does not agree"));
    }
    const auto le16 = [&header](qsizetype at) { return int(qFromLittleEndian<quint16>(header.data() + at)); };
    const int sectorSize = le16(0x03);
    const int sectorsPerTrack = le16(0x10);
    const int heads = le16(0x12);
    const int cylinders = quint8(header[0x5B]);
    const int firstId = 1 + qint8(header[0x71]);
    if (sectorSize < 128 || sectorSize > 8192 || sectorsPerTrack < 1 || sectorsPerTrack > 255 || heads < 1 ||
        heads > 2) {
        in.fail(QStringLiteral("its geometry makes no sense"));
    }
    const qint64 diskBytes = qint64(cylinders) * heads * sectorsPerTrack * sectorSize;
    if (diskBytes > SectorDisk::maxDecodedBytes) {
        in.fail(QStringLiteral("it describes more than a diskette holds"));
    }
    disk.container = QStringLiteral("CopyQM");
    const QString description = latin1Text(header.sliced(0x1C, 60));
    const QString comment = latin1Text(in.take(le16(0x6F)));
    QStringList words{description, comment};
    words.removeAll(QString());
    disk.comment = words.join(u'\n');
    static constexpr int rates[] = {250, 500, 1000};
    const int density = quint8(header[0x59]);

    QByteArray image;
    image.reserve(diskBytes);
    // A dump cut off keeps what it holds: the sectors after its end are missing.
    while (in.remaining() >= 3 && image.size() < diskBytes) {
        const int count = qint16(in.le16());
        if (count >= 0) {
            image.append(in.take(std::min<qsizetype>(count, in.remaining())));
        } else {
            image.append(qsizetype(-count), char(in.u8()));
        }
    }
    for (int cylinder = 0; cylinder < cylinders; ++cylinder) {
        for (int head = 0; head < heads; ++head) {
            Track track{cylinder, head, Encoding::MFM, density < 3 ? rates[density] : 0, {}};
            for (int s = 0; s < sectorsPerTrack; ++s) {
                const qint64 at = ((qint64(cylinder) * heads + head) * sectorsPerTrack + s) * sectorSize;
                Sector sector{cylinder, head, firstId + s, {}, SectorStatus::Missing};
                if (at + sectorSize <= image.size()) {
                    sector.data = image.sliced(at, sectorSize);
                    sector.status = SectorStatus::Good;
                }
                track.sectors.append(std::move(sector));
            }
            disk.addTrack(std::move(track));
        }
    }
}

} // namespace

const ContainerFormat copyQm{"CopyQM", bid, decode};
