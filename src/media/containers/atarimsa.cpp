// Atari MSA (.MSA): a 10-byte header, big-endian (0x0E0F, sectors per track, sides less one,
// first and last track), then each track of each side: the length of its data, which is the
// track's bytes as they are when it equals them, and otherwise runs: 0xE5, a byte and a 16-bit
// count for that byte repeated, any other byte itself.

#include "media/containers/bytereader.h"
#include "media/containers/containerformat.h"
#include "media/sectors/sectordisk.h"

namespace {

struct Header
{
    int sectorsPerTrack;
    int sides;
    int first;
    int last;
};

std::optional<Header> headerOf(QByteArrayView head)
{
    if (head.size() < 10 || !head.startsWith("\x0E\x0F")) {
        return std::nullopt;
    }
    const auto be16 = [&head](qsizetype at) { return int(qFromBigEndian<quint16>(head.data() + at)); };
    const Header header{be16(2), be16(4) + 1, be16(6), be16(8)};
    if (header.sectorsPerTrack < 1 || header.sectorsPerTrack > 64 || header.sides > 2 || header.first > header.last ||
        header.last > 255) {
        return std::nullopt;
    }
    return header;
}

int bid(QByteArrayView head, qint64)
{
    // The magic, and fields in range: high bytes of zero most of them.
    return headerOf(head) ? 40 : 0;
}

void decode(QByteArrayView bytes, SectorDisk &disk)
{
    ByteReader in(bytes, disk.name());
    const std::optional<Header> header = headerOf(in.take(10));
    if (!header) {
        in.fail(QStringLiteral("its header makes no sense"));
    }
    disk.container = QStringLiteral("Atari MSA");
    disk.cylinders = header->last + 1;
    disk.heads = header->sides;
    const qsizetype trackBytes = header->sectorsPerTrack * 512;
    for (int cylinder = header->first; cylinder <= header->last; ++cylinder) {
        for (int side = 0; side < header->sides; ++side) {
            if (in.atEnd()) {
                return; // cut off: the tracks before stand
            }
            const int length = in.be16();
            QByteArray data;
            if (length == trackBytes) {
                data = in.take(length).toByteArray();
            } else {
                ByteReader packed(in.take(length), disk.name());
                data.reserve(trackBytes);
                while (!packed.atEnd() && data.size() < trackBytes) {
                    const char byte = char(packed.u8());
                    if (quint8(byte) == 0xE5) {
                        const char value = char(packed.u8());
                        data.append(std::min<qsizetype>(packed.be16(), trackBytes - data.size()), value);
                    } else {
                        data.append(byte);
                    }
                }
                if (data.size() != trackBytes) {
                    in.fail(QStringLiteral("track %1 of side %2 does not unpack to a track").arg(cylinder).arg(side));
                }
            }
            Track track{cylinder, side, Encoding::MFM, 0, {}};
            for (int s = 0; s < header->sectorsPerTrack; ++s) {
                track.sectors.append({cylinder, side, s + 1, data.sliced(s * 512, 512), SectorStatus::Good});
            }
            disk.addTrack(std::move(track));
        }
    }
}

} // namespace

const ContainerFormat atariMsa{"Atari MSA", bid, decode};
