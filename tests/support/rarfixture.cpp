#include "support/rarfixture.h"

#include "archives/archivebytes.h"

#include <QString>

#include <algorithm>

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
    // The 7 counts the CRC, type, flags and size field themselves (2 + 1 + 2 + 2), so a 6-byte
    // rest gives 13.
    const QByteArray body = char(type) + littleEndian(flags, 2) + littleEndian(7 + rest.size(), 2) + rest;
    return littleEndian(crc32Of(body) & 0xFFFF, 2) + body;
}

QByteArray vint(quint64 value)
{
    QByteArray out;
    do {
        // Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC
        // 02. Zero still gives one byte, as the loop tests last.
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

// RAR 4's field of a name that is not ASCII: the name in the system's code page (here "_" for
// each character it lacks), a NUL, then the UTF-16 name packed against it: the high byte most
// characters share, then groups of four characters each led by a byte of 2-bit codes (0 a low
// byte under the high byte 0, 1 a low byte under the shared one, 2 a whole character).
QByteArray rar4UnicodeField(const QByteArray &utf8)
{
    const QString name = QString::fromUtf8(utf8);
    quint8 high = 0;
    QByteArray plain;
    for (const QChar character : name) {
        plain.append(character.unicode() < 0x80 ? char(character.unicode()) : '_');
        if (character.unicode() >= 0x100 && high == 0) {
            high = quint8(character.unicode() >> 8);
        }
    }
    QByteArray packed(1, char(high));
    for (qsizetype group = 0; group < name.size(); group += 4) {
        quint8 codes = 0;
        QByteArray characters;
        for (qsizetype i = group; i < qMin(group + 4, name.size()); ++i) {
            const char16_t character = name.at(i).unicode();
            const int shift = 6 - 2 * int(i - group);
            if (character < 0x100) {
                characters.append(char(character));
            } else if ((character >> 8) == high) {
                codes |= quint8(1 << shift);
                characters.append(char(character & 0xFF));
            } else {
                codes |= quint8(2 << shift);
                characters += littleEndian(character, 2);
            }
        }
        packed += char(codes) + characters;
    }
    return plain + '\0' + packed;
}

} // namespace

qint64 rarUnpackedSize(const QByteArray &data, bool stored)
{
    return data.size() * (stored ? 1 : 3);
}

QByteArray rar4Archive(const RarFiles &files, quint32 dosStamp, quint8 method, int layout)
{
    QList<QByteArray> blocks;
    for (const auto &[name, data] : files) {
        Rar4File file{name, data};
        file.dosStamp = dosStamp;
        file.method = method;
        file.solidContinued = (layout & RarSolid) && !blocks.isEmpty();
        file.dataEncrypted = layout & RarDataEncrypted;
        blocks.append(rar4FileBlock(file));
    }
    return rar4ArchiveOf(blocks, layout);
}

QByteArray rar4FileBlock(const Rar4File &file)
{
    const quint64 packed = file.claimedPacked ? file.claimedPacked : quint64(file.data.size());
    const bool large = packed >> 32;
    const bool ascii = std::all_of(file.name.cbegin(), file.name.cend(), [](char byte) { return quint8(byte) < 0x80; });
    const QByteArray storedName = ascii ? file.name : rar4UnicodeField(file.name);
    quint16 flags = 0x8000 | (large ? 0x0100 : 0) | (file.solidContinued ? 0x0010 : 0) | (ascii ? 0 : 0x0200);
    QByteArray salt;
    if (file.dataEncrypted) {
        flags |= 0x0004 | 0x0400;
        salt = QByteArray("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
    }
    const QByteArray rest =
        littleEndian(packed, 4) + littleEndian(rarUnpackedSize(file.data, file.method == 0x30), 4) + char(file.host) +
        littleEndian(crc32Of(file.data), 4) + littleEndian(file.dosStamp, 4) + char(29) + char(file.method) +
        littleEndian(storedName.size(), 2) + littleEndian(file.attributes, 4) +
        (large ? littleEndian(packed >> 32, 4) + littleEndian(0, 4) : QByteArray()) + storedName + salt;
    return rar4Block(file.type, flags, rest) + file.data;
}

QByteArray rar4ArchiveOf(const QList<QByteArray> &blocks, int layout)
{
    QByteArray out("Rar!\x1A\x07\x00", 7);
    const quint16 archiveFlags = ((layout & RarSolid) ? 0x0008 : 0) | ((layout & RarHeadersEncrypted) ? 0x0080 : 0);
    out += rar4Block(0x73, archiveFlags, QByteArray(6, '\0'));
    if (layout & RarHeadersEncrypted) {
        return out + QByteArray("\x5A\xC3\x17\x8E\x01\xF2\x66\x9D", 8).repeated(8);
    }
    for (const QByteArray &block : blocks) {
        out += block;
    }
    return out + rar4Block(0x7B, 0x4000, {});
}

QByteArray rar5Archive(const RarFiles &files, quint32 unixTime, quint64 method, quint64 dictionaryShift, int layout)
{
    QByteArray out("Rar!\x1A\x07\x01\x00", 8);
    if (layout & RarHeadersEncrypted) {
        // The archive's encryption header: its version, a password check, the key's rounds as a
        // power of two, the salt and the check value; the headers after it cannot be read.
        out += rar5Header(vint(4) + vint(0) + vint(0) + vint(1) + char(15) + QByteArray(16, '\x5A') +
                          QByteArray(12, '\xC3'));
        return out + QByteArray("\x5A\xC3\x17\x8E\x01\xF2\x66\x9D", 8).repeated(8);
    }
    out += rar5Header(vint(1) + vint(0) + vint((layout & RarSolid) ? 0x0004 : 0));
    const bool encrypted = layout & RarDataEncrypted;
    // The time in a record of the extra area rather than in the header's own field.
    const bool timeRecord = encrypted || (layout & RarWindowsTime);
    bool first = true;
    for (const auto &[name, data] : files) {
        const quint64 solid = (layout & RarSolid) && !first ? 0x40 : 0;
        // An encryption record (its version, a password check, the rounds, the salt, the IV and
        // the check value), then the time record: the modification's, as a Unix time or as
        // Windows counts it (100 ns since 1601).
        QByteArray extra;
        if (encrypted) {
            const QByteArray crypt = vint(1) + vint(0) + vint(3) + char(15) + QByteArray(16, '\x11') +
                                     QByteArray(16, '\x22') + QByteArray(12, '\x33');
            extra += vint(crypt.size()) + crypt;
        }
        if (timeRecord) {
            const QByteArray time =
                (layout & RarWindowsTime)
                    ? vint(3) + vint(0x02) + littleEndian((unixTime + 11'644'473'600ULL) * 10'000'000, 8)
                    : vint(3) + vint(0x03) + littleEndian(unixTime, 4);
            extra += vint(time.size()) + time;
        }
        const QByteArray fields =
            vint(2) + vint(timeRecord ? 0x03 : 0x02) + (timeRecord ? vint(extra.size()) : QByteArray()) +
            vint(data.size()) + vint(timeRecord ? 0x04 : 0x06) + vint(rarUnpackedSize(data, method == 0)) + vint(0x20) +
            (timeRecord ? QByteArray() : littleEndian(unixTime, 4)) + littleEndian(crc32Of(data), 4) +
            vint(method << 7 | dictionaryShift << 10 | solid) + vint(0) + vint(name.size()) + name + extra;
        out += rar5Header(fields) + data;
        first = false;
    }
    return out + rar5Header(vint(5) + vint(0) + vint(0));
}
