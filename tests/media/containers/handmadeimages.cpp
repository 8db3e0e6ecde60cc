#include "media/containers/handmadeimages.h"

#include "media/containers/lzhufpacker.h"

#include <QByteArrayView>
#include <QtEndian>

// A DiskCopy 4.2 image of a raw 720 KB or 1.44 MB image as its published description lays it
// out (no tool here writes one of a PC diskette: floptool's are of Mac disks).
QByteArray diskCopy42Of(const QByteArray &raw)
{
    QByteArray header(84, '\0');
    header[0] = 7;
    header.replace(1, 7, "VOLDEX1");
    qToBigEndian<quint32>(quint32(raw.size()), header.data() + 0x40);
    quint32 sum = 0;
    for (qsizetype at = 0; at < raw.size(); at += 2) {
        sum += qFromBigEndian<quint16>(raw.constData() + at);
        sum = (sum >> 1) | (sum << 31);
    }
    qToBigEndian<quint32>(sum, header.data() + 0x48);
    header[0x50] = raw.size() == 737280 ? 2 : 3;
    header[0x51] = 0x22;
    header[0x52] = 0x01;
    return header + raw;
}

// The plain Teledisk image in its advanced form, as the published description has it: "td", the
// header's CRC (polynomial 0xA097) made again, and all that follows packed.
QByteArray advancedTeledisk(const QByteArray &plain)
{
    QByteArray header = plain.first(12);
    header[0] = 't';
    header[1] = 'd';
    quint16 crc = 0;
    for (qsizetype i = 0; i < 10; ++i) {
        crc ^= quint16(quint8(header[i]) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = crc & 0x8000 ? quint16((crc << 1) ^ 0xA097) : quint16(crc << 1);
        }
    }
    qToLittleEndian<quint16>(crc, header.data() + 10);
    return header + packLzhuf(QByteArrayView(plain).sliced(12));
}

// A D88 image of a raw 720 KB or 1.44 MB image as the format's published description lays it
// out (no Debian tool writes one; floptool reads it): a 0x2B0-byte header, then each track's
// sectors with a 16-byte header each.
QByteArray d88Of(const QByteArray &raw)
{
    const int perTrack = raw.size() == 737280 ? 9 : 18;
    QByteArray image(0x2B0, '\0');
    image.replace(0, 7, "VOLDEX1");
    image[0x1B] = raw.size() == 737280 ? 0x10 : 0x20;
    for (int track = 0; track < 160; ++track) {
        qToLittleEndian<quint32>(quint32(image.size()), image.data() + 0x20 + 4 * track);
        for (int s = 0; s < perTrack; ++s) {
            QByteArray record(16, '\0');
            record[0] = char(track / 2);
            record[1] = char(track % 2);
            record[2] = char(s + 1);
            record[3] = 2; // 512 bytes
            qToLittleEndian<quint16>(quint16(perTrack), record.data() + 4);
            qToLittleEndian<quint16>(512, record.data() + 14);
            image += record + raw.sliced((qsizetype(track) * perTrack + s) * 512, 512);
        }
    }
    qToLittleEndian<quint32>(quint32(image.size()), image.data() + 0x1C);
    return image;
}

namespace {

// CRC-CCITT (polynomial 0x1021, from 0xFFFF) of the bytes, as the controller writes it.
quint16 ccitt(const QByteArray &bytes)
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

// A field after its three sync bytes, with its CRC high byte first.
QByteArray marked(const QByteArray &field)
{
    const QByteArray synced = QByteArray("\xA1\xA1\xA1") + field;
    const quint16 crc = ccitt(synced);
    return synced + char(crc >> 8) + char(crc & 0xFF);
}

} // namespace

QByteArray dmkOf(const QByteArray &raw)
{
    const bool dd = raw.size() == 737280;
    const int perTrack = dd ? 9 : 18;
    const int trackBytes = dd ? 0x1900 : 0x3200;
    QByteArray image(16, '\0');
    image[1] = 80;
    qToLittleEndian<quint16>(quint16(trackBytes), image.data() + 2);
    for (int track = 0; track < 160; ++track) {
        QByteArray table(128, '\0');
        QByteArray bytes =
            QByteArray(80, '\x4E') + QByteArray(12, '\0') + QByteArray("\xC2\xC2\xC2\xFC") + QByteArray(50, '\x4E');
        for (int s = 0; s < perTrack; ++s) {
            bytes += QByteArray(12, '\0');
            // The ID mark's place, past the table and the sync bytes, flagged as MFM.
            qToLittleEndian<quint16>(quint16(0x8000 | (128 + bytes.size() + 3)), table.data() + 2 * s);
            const char id[] = {'\xFE', char(track / 2), char(track % 2), char(s + 1), 2};
            bytes += marked(QByteArray(id, 5)) + QByteArray(22, '\x4E') + QByteArray(12, '\0');
            bytes += marked(QByteArray(1, '\xFB') + raw.sliced((qsizetype(track) * perTrack + s) * 512, 512));
            bytes += QByteArray(84, '\x4E');
        }
        bytes.resize(trackBytes - 128, '\x4E');
        image += table + bytes;
    }
    return image;
}
