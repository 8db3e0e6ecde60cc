#include "support/rarfixture.h"

#include "archives/archivebytes.h"

namespace {

QByteArray littleEndian(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i) {
        out.append(char(value >> (8 * i)));
    }
    return out;
}

// A RAR 4 block: its CRC (the low half of the CRC-32 of what follows it), type, flags and size.
QByteArray rar4Block(quint8 type, quint16 flags, const QByteArray &rest)
{
    const QByteArray body = char(type) + littleEndian(flags, 2) + littleEndian(7 + rest.size(), 2) + rest;
    return littleEndian(crc32Of(body) & 0xFFFF, 2) + body;
}

QByteArray vint(quint64 value)
{
    QByteArray out;
    do {
        out.append(char((value & 0x7F) | (value > 0x7F ? 0x80 : 0)));
        value >>= 7;
    } while (value);
    return out;
}

// A RAR 5 header: its CRC-32, its size and the fields from its type on.
QByteArray rar5Header(const QByteArray &fields)
{
    const QByteArray sized = vint(fields.size()) + fields;
    return littleEndian(crc32Of(sized), 4) + sized;
}

} // namespace

qint64 rarUnpackedSize(const QByteArray &data, bool stored)
{
    return data.size() * (stored ? 1 : 3);
}

QByteArray rar4Archive(const RarFiles &files, quint32 dosStamp, quint8 method)
{
    QList<QByteArray> blocks;
    for (const auto &[name, data] : files) {
        Rar4File file{name, data};
        file.dosStamp = dosStamp;
        file.method = method;
        blocks.append(rar4FileBlock(file));
    }
    return rar4ArchiveOf(blocks);
}

QByteArray rar4FileBlock(const Rar4File &file)
{
    const quint64 packed = file.claimedPacked ? file.claimedPacked : quint64(file.data.size());
    const bool large = packed >> 32;
    const QByteArray rest = littleEndian(packed, 4) + littleEndian(rarUnpackedSize(file.data, file.method == 0x30), 4) +
                            char(file.host) + littleEndian(crc32Of(file.data), 4) + littleEndian(file.dosStamp, 4) +
                            char(29) + char(file.method) + littleEndian(file.name.size(), 2) +
                            littleEndian(file.attributes, 4) +
                            (large ? littleEndian(packed >> 32, 4) + littleEndian(0, 4) : QByteArray()) + file.name;
    return rar4Block(file.type, 0x8000 | (large ? 0x0100 : 0), rest) + file.data;
}

QByteArray rar4ArchiveOf(const QList<QByteArray> &blocks)
{
    QByteArray out("Rar!\x1A\x07\x00", 7);
    out += rar4Block(0x73, 0, QByteArray(6, '\0'));
    for (const QByteArray &block : blocks) {
        out += block;
    }
    return out + rar4Block(0x7B, 0x4000, {});
}

QByteArray rar5Archive(const RarFiles &files, quint32 unixTime, quint64 method, quint64 dictionaryShift)
{
    QByteArray out("Rar!\x1A\x07\x01\x00", 8);
    out += rar5Header(vint(1) + vint(0) + vint(0));
    for (const auto &[name, data] : files) {
        const QByteArray fields = vint(2) + vint(0x02) + vint(data.size()) + vint(0x06) +
                                  vint(rarUnpackedSize(data, method == 0)) + vint(0x20) + littleEndian(unixTime, 4) +
                                  littleEndian(crc32Of(data), 4) + vint(method << 7 | dictionaryShift << 10) + vint(0) +
                                  vint(name.size()) + name;
        out += rar5Header(fields) + data;
    }
    return out + rar5Header(vint(5) + vint(0) + vint(0));
}
