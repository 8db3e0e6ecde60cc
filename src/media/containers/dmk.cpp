// DMK (TRS-80 emulators, and the Catweasel and Greaseweazle tools): a 16-byte header (write
// protection, tracks, the length of each track with its table, options: 0x10 one side, 0x40 FM
// only, 0x80 density ignored), then each track of each side: a table of 64 pointers to the
// track's ID address marks (bit 15 set for an MFM one, the low 14 bits the 0xFE byte's offset from
// the track's start, 0 ending the table), then the track's bytes as the controller reads them:
// each ID "FE C H R N" and its CRC, then the data's mark (FB, or F8 for deleted data), the data and
// its CRC. MFM marks follow three A1 sync bytes, which their CRCs take in; FM bytes stand twice
// over unless the options say FM only.

#include "media/containers/bytereader.h"
#include "media/containers/containerformat.h"
#include "media/sectors/sectordisk.h"

namespace {

constexpr qsizetype headerBytes = 16;
constexpr qsizetype tableBytes = 128;

int bid(QByteArrayView head, qint64 size)
{
    if (head.size() < headerBytes + 2 || (quint8(head[0]) != 0x00 && quint8(head[0]) != 0xFF)) {
        return 0;
    }
    const quint32 native = qFromLittleEndian<quint32>(head.data() + 12);
    const int tracks = quint8(head[1]);
    const int length = qFromLittleEndian<quint16>(head.data() + 2);
    const int sides = quint8(head[4]) & 0x10 ? 1 : 2;
    // The protection byte, reserved bytes of zero, a size the tracks fill and a first ID mark
    // that lies in the first track.
    const quint16 first = qFromLittleEndian<quint16>(head.data() + headerBytes) & 0x3FFF;
    const bool fits = tracks > 0 && length > tableBytes && headerBytes + qint64(tracks) * sides * length == size;
    const bool reserved =
        head.sliced(5, 7) == QByteArrayView("\0\0\0\0\0\0\0", 7) && (native == 0 || native == 0x12345678);
    return fits && reserved && first >= tableBytes && first < length ? 48 : 0;
}

// CRC-CCITT as the controllers compute it: polynomial 0x1021, from 0xFFFF.
quint16 crcOf(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char byte : bytes) {
        crc ^= quint16(quint8(byte) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = crc & 0x8000 ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        }
    }
    return crc;
}

// A track's bytes read at a step (2 where FM bytes stand twice), every read inside the track.
class TrackBytes
{
public:
    TrackBytes(QByteArrayView track, qsizetype at, int step)
        : m_track(track)
        , m_at(at)
        , m_step(step)
    {}

    bool has(qsizetype count) const { return m_at + (count - 1) * m_step < m_track.size(); }
    quint8 next()
    {
        const quint8 byte = quint8(m_track[m_at]);
        m_at += m_step;
        return byte;
    }
    QByteArray take(qsizetype count)
    {
        QByteArray bytes(count, Qt::Uninitialized);
        for (qsizetype i = 0; i < count; ++i) {
            bytes[i] = char(next());
        }
        return bytes;
    }

private:
    QByteArrayView m_track;
    qsizetype m_at;
    int m_step;
};

Sector sectorAt(QByteArrayView track, qsizetype idam, bool mfm, int step)
{
    const QByteArray sync = mfm ? QByteArray("\xA1\xA1\xA1") : QByteArray();
    TrackBytes in(track, idam, step);
    Sector sector;
    sector.status = SectorStatus::Missing;
    if (!in.has(7)) {
        return sector;
    }
    const QByteArray id = in.take(5); // FE C H R N
    const quint16 idCrc = quint16(in.next() << 8 | in.next());
    sector.cylinder = quint8(id[1]);
    sector.head = quint8(id[2]);
    sector.id = quint8(id[3]);
    const qsizetype size = 128 << std::min(quint8(id[4]) & 0x07, 6);
    const bool idGood = crcOf(sync + id) == idCrc;
    // The data's mark comes within the gap after the ID: 43 bytes at most.
    for (int gap = 0; gap < 43 && in.has(1); ++gap) {
        const quint8 mark = in.next();
        if (mark < 0xF8 || mark > 0xFB) {
            continue;
        }
        if (!in.has(size + 2)) {
            return sector; // the track ends within it
        }
        const QByteArray data = in.take(size);
        const quint16 dataCrc = quint16(in.next() << 8 | in.next());
        sector.data = data;
        const bool dataGood = crcOf(sync + QByteArray(1, char(mark)) + data) == dataCrc;
        sector.status = !idGood                        ? SectorStatus::HeaderCrcError
                        : !dataGood                    ? SectorStatus::DataCrcError
                        : mark == 0xF8 || mark == 0xF9 ? SectorStatus::DeletedData
                                                       : SectorStatus::Good;
        return sector;
    }
    if (!idGood) {
        sector.status = SectorStatus::HeaderCrcError;
    }
    return sector;
}

void decode(QByteArrayView bytes, SectorDisk &disk)
{
    ByteReader in(bytes, disk.name());
    const QByteArrayView header = in.take(headerBytes);
    const int tracks = quint8(header[1]);
    const int length = qFromLittleEndian<quint16>(header.data() + 2);
    const int options = quint8(header[4]);
    const int sides = options & 0x10 ? 1 : 2;
    if (length <= tableBytes) {
        in.fail(QStringLiteral("its tracks are of %1 bytes").arg(length));
    }
    disk.container = QStringLiteral("DMK");
    disk.cylinders = tracks;
    disk.heads = sides;
    for (int n = 0; n < tracks * sides && in.remaining() >= length; ++n) {
        const QByteArrayView track = in.take(length);
        Track read{n / sides, n % sides, Encoding::MFM, 0, {}};
        bool fm = false;
        for (int i = 0; i < 64; ++i) {
            const quint16 pointer = qFromLittleEndian<quint16>(track.data() + 2 * i);
            const qsizetype idam = pointer & 0x3FFF;
            if (idam == 0) {
                break;
            }
            const bool mfm = pointer & 0x8000;
            fm = fm || !mfm;
            if (idam < tableBytes || idam >= length || quint8(track[idam]) != 0xFE) {
                continue; // a pointer to no ID mark: nothing read there
            }
            const int step = mfm || (options & 0x40) ? 1 : 2;
            read.sectors.append(sectorAt(track, idam, mfm, step));
        }
        read.encoding = fm ? Encoding::FM : Encoding::MFM;
        disk.addTrack(std::move(read));
    }
}

} // namespace

const ContainerFormat dmk{"DMK", bid, decode};
