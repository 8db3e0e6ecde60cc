// Teledisk (.TD0), its plain form: a 12-byte header ("TD", volume sequence, check signature,
// version as tens, data rate, drive type, stepping with bit 7 for a comment block, DOS-only flag,
// sides, CRC of the ten bytes before), the comment block (CRC, length, date and time, lines
// separated by NULs), then each track: sectors, cylinder, head, CRC; per sector cylinder, head,
// ID, size code, flags, low byte of its data's CRC, and unless the flags say it has none, its
// data: length, method (0 as is, 1 a repeated pair of bytes, 2 runs) and the encoded bytes. A
// count of 0xFF ends the tracks. The "advanced compression" form ("td") packs everything after
// the header with LZHUF (see lzhuf.h).

#include "media/containers/bytereader.h"
#include "media/containers/containerformat.h"
#include "media/containers/lzhuf.h"
#include "media/sectors/sectordisk.h"

#include <algorithm>
#include <array>

namespace {

// Teledisk's CRC-16: polynomial 0xA097, most significant bit first, starting from 0; a byte at a
// time through a table, as every sector's data is checked.
constexpr std::array<quint16, 256> crcTable()
{
    std::array<quint16, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        quint16 crc = quint16(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = crc & 0x8000 ? quint16((crc << 1) ^ 0xA097) : quint16(crc << 1);
        }
        table[byte] = crc;
    }
    return table;
}

quint16 crc16(QByteArrayView bytes)
{
    static constexpr std::array<quint16, 256> table = crcTable();
    quint16 crc = 0;
    for (const char byte : bytes) {
        crc = quint16((crc << 8) ^ table[(crc >> 8) ^ quint8(byte)]);
    }
    return crc;
}

bool headerAgrees(QByteArrayView head)
{
    return head.size() >= 12 && crc16(head.first(10)) == qFromLittleEndian<quint16>(head.data() + 10);
}

int bid(QByteArrayView head, qint64)
{
    if (!head.startsWith("TD") && !head.startsWith("td")) {
        return 0;
    }
    // A header whose CRC disagrees is a damaged Teledisk image: no FAT volume starts so.
    return headerAgrees(head) ? 32 : 16;
}

// The sector's data as its method encodes it, `size` bytes. Throws MediumError when it does not
// make exactly that many.
QByteArray decodeData(ByteReader &in, int size)
{
    const int length = in.le16();
    if (length < 1) {
        in.fail(QStringLiteral("a sector's data has no method"));
    }
    const int method = in.u8();
    ByteReader block(in.take(length - 1), QString());
    QByteArray data(size, Qt::Uninitialized);
    qsizetype at = 0;
    bool fits = true;
    // The pattern `count` times over, as far as the sector holds it.
    const auto repeat = [&](QByteArrayView pattern, int count) {
        for (int i = 0; i < count && fits; ++i) {
            fits = at + pattern.size() <= size;
            if (fits) {
                std::copy(pattern.begin(), pattern.end(), data.begin() + at);
                at += pattern.size();
            }
        }
    };
    try {
        switch (method) {
        case 0:
            repeat(block.take(block.remaining()), 1);
            break;
        case 1:
            while (!block.atEnd() && fits) {
                const int count = block.le16();
                repeat(block.take(2), count);
            }
            break;
        case 2:
            while (!block.atEnd() && fits) {
                const int kind = block.u8();
                if (kind == 0) {
                    repeat(block.take(block.u8()), 1);
                } else {
                    // A pattern of 2 * kind bytes, repeated.
                    const int count = block.u8();
                    repeat(block.take(2 * kind), count);
                }
            }
            break;
        default:
            fits = false;
        }
    } catch (const MediumError &) {
        fits = false;
    }
    if (!fits || at != size) {
        in.fail(QStringLiteral("a sector's data does not decode"));
    }
    return data;
}

void decode(QByteArrayView file, SectorDisk &disk)
{
    ByteReader headerReader(file, disk.name());
    const QByteArrayView header = headerReader.take(12);
    if (!headerAgrees(header)) {
        headerReader.fail(QStringLiteral("its header's CRC does not agree"));
    }
    const int version = quint8(header[4]);
    disk.container = QStringLiteral("Teledisk %1.%2").arg(version / 10).arg(version % 10);
    // The advanced form packs all that follows the header; unpacked, it reads as the plain form.
    QByteArray unpacked;
    QByteArrayView bytes = file;
    if (header.startsWith("td")) {
        disk.container += QStringLiteral(", advanced compression");
        unpacked = header.toByteArray() + unpackLzhuf(file.sliced(12), SectorDisk::maxDecodedBytes);
        bytes = unpacked;
    }
    ByteReader in(bytes, disk.name());
    in.skip(12);
    disk.heads = quint8(header[9]);
    const int rate = quint8(header[5]);
    static constexpr int rates[] = {250, 300, 500, 250};
    if (quint8(header[7]) & 0x80) {
        const qsizetype start = in.position();
        const quint16 crc = in.le16();
        const int length = in.le16();
        in.skip(6); // the date and time of the dump
        const QByteArrayView text = in.take(length);
        if (crc16(bytes.sliced(start + 2, 8 + length)) != crc) {
            in.fail(QStringLiteral("its comment's CRC does not agree"));
        }
        // Lines end with a NUL each.
        disk.comment = QString::fromLatin1(text).replace(QChar(u'\0'), QChar(u'\n')).trimmed();
    }

    for (;;) {
        const int count = in.u8();
        if (count == 0xFF) {
            break;
        }
        Track track;
        track.cylinder = in.u8();
        const int head = in.u8();
        in.skip(1); // the CRC of the three bytes before, which the sectors' own checks make moot
        track.head = head & 0x7F;
        if (track.head > 1) {
            in.fail(QStringLiteral("a track of cylinder %1 is on head %2").arg(track.cylinder).arg(track.head));
        }
        // Bit 7 of the data rate, or of a track's head, marks single density.
        track.encoding = (rate & 0x80) || (head & 0x80) ? Encoding::FM : Encoding::MFM;
        track.dataRateKbps = rates[rate & 0x03];
        for (int i = 0; i < count; ++i) {
            Sector sector;
            sector.cylinder = in.u8();
            sector.head = in.u8();
            sector.id = in.u8();
            const int sizeCode = in.u8();
            const int flags = in.u8();
            const int crc = in.u8();
            // 0x10: not copied, as DOS did not use it; 0x20: an ID with no data after it.
            if (flags & 0x30) {
                sector.status = SectorStatus::Missing;
            } else {
                if (sizeCode > 6) {
                    in.fail(
                        QStringLiteral("a sector of cylinder %1 is of size code %2").arg(track.cylinder).arg(sizeCode));
                }
                sector.data = decodeData(in, 128 << sizeCode);
                const bool crcAgrees = (crc16(sector.data) & 0xFF) == crc;
                sector.status = (flags & 0x02) || !crcAgrees ? SectorStatus::DataCrcError
                                : flags & 0x04               ? SectorStatus::DeletedData
                                                             : SectorStatus::Good;
            }
            track.sectors.append(std::move(sector));
        }
        disk.addTrack(std::move(track));
    }
}

} // namespace

const ContainerFormat teledisk{"Teledisk", bid, decode};
