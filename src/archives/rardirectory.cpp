// RAR's directory, read from its own headers: versions 1.5 to 4 (blocks after a 7-byte marker)
// and 5 (headers after an 8-byte marker). Every entry has a header before its data, in plain
// bytes unless the archive encrypts its headers as a whole, so a solid archive and one whose
// data alone are encrypted list like any other; only the headers are read, every field checked
// against the archive's bounds.

#include "archives/archivebytes.h"
#include "archives/archivereaders.h"

#include <limits>

namespace {

constexpr quint64 largestSize = quint64(std::numeric_limits<qint64>::max());

// RAR 4: blocks of a CRC (the low half of the CRC-32 of the rest of the header), type, flags and
// header size; a block flagged long is followed by data whose size comes next. The archive's
// header (type 0x73) says whether the blocks after it are encrypted. A file header (type 0x74)
// holds the sizes, the host system, the data's CRC-32, the DOS date and time, the method byte
// (0x30 stored to 0x35 best), the name and, in its flags, the dictionary (64 KB shifted left;
// 7 for a folder).
constexpr quint8 rar4Archive = 0x73;
constexpr quint8 rar4File = 0x74;
constexpr quint8 rar4Service = 0x7A;
constexpr quint8 rar4End = 0x7B;
constexpr quint16 rar4HeadersEncrypted = 0x0080;
constexpr quint16 rar4LongBlock = 0x8000;
constexpr quint16 rar4DataEncrypted = 0x0004;
constexpr quint16 rar4LargeFile = 0x0100;
constexpr quint16 rar4UnicodeFlag = 0x0200;
constexpr quint16 rar4FolderDictionary = 7;
constexpr quint8 rar4Unix = 3;
constexpr qint64 rar4FileFields = 25; // from the packed size to the attributes

QString rar4MethodName(quint8 method, quint16 flags)
{
    if (method < 0x30 || method > 0x35) {
        return QStringLiteral("Unknown");
    }
    const int dictionary = (flags >> 5) & 7;
    const QString name = QStringLiteral("m%1").arg(method - 0x30);
    return dictionary == rar4FolderDictionary ? name : name + QStringLiteral(":%1").arg(16 + dictionary);
}

// A name flagged Unicode holds the name in the system's code page, a NUL, then the name in
// UTF-16 packed against it: a byte of the high half most characters share, then groups of four
// characters, each group led by a byte of four 2-bit codes (highest first): 0 a low byte whose
// high byte is 0, 1 a low byte with the shared high byte, 2 a whole character (low byte first),
// 3 a run of the code-page name's characters (a length byte, and with its high bit a byte added
// to each, under the shared high byte). Without the NUL the name is UTF-8.
QString rar4UnicodeName(const QByteArray &stored)
{
    const qsizetype nul = stored.indexOf('\0');
    if (nul < 0) {
        return unicodeNameText(QString::fromUtf8(stored));
    }
    const QByteArray plain = stored.left(nul);
    const Block packed(stored.mid(nul + 1));
    BlockFields fields(packed);
    const quint16 high = quint16(fields.field<quint8>() << 8);
    QString name;
    // At most as many characters as the stored name has bytes: RAR writes no longer name.
    const qsizetype longest = stored.size();
    while (fields.left() > 0 && name.size() < longest) {
        const quint8 codes = fields.field<quint8>();
        for (int shift = 6; shift >= 0 && fields.left() > 0 && name.size() < longest; shift -= 2) {
            switch ((codes >> shift) & 3) {
            case 0:
                name.append(QChar(fields.field<quint8>()));
                break;
            case 1:
                name.append(QChar(quint16(high | fields.field<quint8>())));
                break;
            case 2:
                name.append(QChar(fields.field<quint16>()));
                break;
            default: {
                const quint8 length = fields.field<quint8>();
                const quint8 correction = (length & 0x80) ? fields.field<quint8>() : 0;
                const int count = (length & 0x7F) + 2;
                for (int i = 0; i < count && name.size() < plain.size(); ++i) {
                    const quint8 byte = quint8(plain.at(name.size()));
                    name.append((length & 0x80) ? QChar(quint16(high | quint8(byte + correction))) : QChar(byte));
                }
                break;
            }
            }
        }
    }
    return fields.failed() ? nameText(plain, false) : unicodeNameText(name);
}

// The file header's entry, or nothing when its fields do not fit in the block.
std::optional<ZipDirEntry> rar4Entry(const Block &block, quint16 flags)
{
    BlockFields fields(block, 7);
    quint64 packed = fields.field<quint32>();
    quint64 unpacked = fields.field<quint32>();
    const quint8 host = fields.field<quint8>();
    const quint32 crc = fields.field<quint32>();
    const quint32 stamp = fields.field<quint32>();
    fields.skip(1); // the version needed to unpack
    const quint8 method = fields.field<quint8>();
    const quint16 nameSize = fields.field<quint16>();
    fields.skip(4); // the attributes
    if (flags & rar4LargeFile) {
        packed |= quint64(fields.field<quint32>()) << 32;
        unpacked |= quint64(fields.field<quint32>()) << 32;
    }
    const QByteArray stored = fields.bytes(nameSize);
    if (fields.failed() || packed > largestSize || unpacked > largestSize) {
        return std::nullopt;
    }
    ZipDirEntry entry;
    entry.name = (flags & rar4UnicodeFlag) ? rar4UnicodeName(stored) : nameText(stored, false);
    // DOS and Windows separate folders with "\".
    if (host != rar4Unix) {
        entry.name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    const bool folder = ((flags >> 5) & 7) == rar4FolderDictionary;
    if (folder && !entry.name.endsWith(QLatin1Char('/'))) {
        entry.name += QLatin1Char('/');
    }
    entry.methodName = rar4MethodName(method, flags);
    entry.compressedSize = qint64(packed);
    entry.uncompressedSize = qint64(unpacked);
    entry.dosDate = quint16(stamp >> 16);
    entry.dosTime = quint16(stamp);
    if (!folder && !(flags & rar4DataEncrypted)) {
        entry.crc = crc;
    }
    return entry;
}

ArchiveListing rar4Listing(ArchiveBytes &bytes)
{
    QList<ZipDirEntry> entries;
    quint64 at = 7;
    while (at < quint64(bytes.size())) {
        const std::optional<Block> start = bytes.read(at, 7);
        if (!start || start->field<quint16>(5) < 7) {
            return listingOf(ZipDir::Corrupt);
        }
        const quint8 type = start->field<quint8>(2);
        const quint16 flags = start->field<quint16>(3);
        const quint16 size = start->field<quint16>(5);
        if (type == rar4End) {
            break;
        }
        if (type == rar4Archive && (flags & rar4HeadersEncrypted)) {
            return listingOf(ZipDir::Encrypted);
        }
        const std::optional<Block> block = bytes.read(at, size);
        if (!block || (type == rar4File && (crc32Of(block->bytes(2, size - 2)) & 0xFFFF) != block->field<quint16>(0))) {
            return listingOf(ZipDir::Corrupt);
        }
        const bool packed = type == rar4File || type == rar4Service;
        BlockFields dataSize(*block, 7);
        quint64 data = (packed || (flags & rar4LongBlock)) ? dataSize.field<quint32>() : 0;
        if (type == rar4File) {
            const std::optional<ZipDirEntry> entry = rar4Entry(*block, flags);
            if (!entry) {
                return listingOf(ZipDir::Corrupt);
            }
            data = quint64(entry->compressedSize);
            entries.append(*entry);
        } else if (type == rar4Service && (flags & rar4LargeFile)) {
            BlockFields high(*block, 7 + rar4FileFields);
            data |= quint64(high.field<quint32>()) << 32;
        }
        if (dataSize.failed() || data > quint64(bytes.size()) - (at + size)) {
            return listingOf(ZipDir::Corrupt);
        }
        at += size + data;
    }
    return listingOf(ZipDir::Read, std::move(entries));
}

// RAR 5: headers of a CRC-32, a size and fields, most of them variable length integers (7 bits a
// byte, the high bit saying that another follows). The archive's encryption header (type 4)
// means the headers after it are encrypted. A file header (type 2) holds the size of its data,
// its flags (a folder, a Unix time, a CRC-32), the unpacked size, the attributes, its
// compression information (the version of the algorithm, whether it is solid, the method, 0
// stored to 5 best, and the dictionary, 128 KB shifted left), the host system, the UTF-8 name,
// then records of extra information: the data's encryption, and its times (which RAR 5 writes
// there rather than in the header's own field).
constexpr quint64 rar5File = 2;
constexpr quint64 rar5Encryption = 4;
constexpr quint64 rar5End = 5;
constexpr quint64 rar5Extra = 0x01;
constexpr quint64 rar5Data = 0x02;
constexpr quint64 rar5Folder = 0x01;
constexpr quint64 rar5FileTime = 0x02;
constexpr quint64 rar5FileCrc = 0x04;
constexpr quint64 rar5EncryptionRecord = 0x01;
constexpr quint64 rar5TimeRecord = 0x03;
constexpr quint64 rar5KeyedChecksums = 0x02;
constexpr quint64 rar5UnixTimes = 0x01;
constexpr quint64 rar5ModifiedTime = 0x02;
// The longest header RAR 5 writes.
constexpr quint64 rar5LongestHeader = 2 * 1024 * 1024;
// Windows counts 100 ns since 1601, 11,644,473,600 seconds before 1970.
constexpr quint64 windowsTicksPerSecond = 10'000'000;
constexpr qint64 windowsEpochSeconds = 11'644'473'600;

QString rar5MethodName(quint64 compression)
{
    const quint64 dictionary = quint64(128) << ((compression >> 10) & 0x0F);
    const QString size = dictionary < 1024          ? QStringLiteral("%1K").arg(dictionary)
                         : dictionary < 1024 * 1024 ? QStringLiteral("%1M").arg(dictionary / 1024)
                                                    : QStringLiteral("%1G").arg(dictionary / (1024 * 1024));
    return QStringLiteral("v%1:m%2:%3").arg(6 + (compression & 0x3F)).arg((compression >> 7) & 7).arg(size);
}

// What a file header's extra records add: its time, and the encryption of its data, named as
// 7-Zip names it after the method ("AES:15:3": the key's rounds as a power of two, and the
// record's flags). Whether the header's CRC is made with the key, not the CRC-32 of the data.
bool readRar5Extra(const Block &extra, ZipDirEntry &entry)
{
    bool keyedCrc = false;
    BlockFields records(extra);
    while (records.left() > 0 && !records.failed()) {
        const quint64 size = records.sevenBitInteger();
        const Block record(records.bytes(qint64(qMin<quint64>(size, quint64(records.left()) + 1))));
        BlockFields fields(record);
        const quint64 type = fields.sevenBitInteger();
        if (type == rar5EncryptionRecord) {
            fields.sevenBitInteger(); // the version
            const quint64 flags = fields.sevenBitInteger();
            const quint8 rounds = fields.field<quint8>();
            entry.methodName += QStringLiteral(" AES:%1:%2").arg(rounds).arg(flags);
            keyedCrc = flags & rar5KeyedChecksums;
        } else if (type == rar5TimeRecord) {
            const quint64 flags = fields.sevenBitInteger();
            if (!(flags & rar5ModifiedTime)) {
                continue;
            }
            const qint64 seconds = (flags & rar5UnixTimes)
                                       ? qint64(fields.field<quint32>())
                                       : qint64(fields.field<quint64>() / windowsTicksPerSecond) - windowsEpochSeconds;
            if (!fields.failed()) {
                entry.setModified(seconds);
            }
        }
    }
    return keyedCrc;
}

// The file header's entry from its fields after the header's own, or nothing when they do not
// fit in the header.
std::optional<ZipDirEntry> rar5Entry(BlockFields &fields, const Block &header, quint64 extraSize, quint64 data)
{
    const quint64 fileFlags = fields.sevenBitInteger();
    const quint64 unpacked = fields.sevenBitInteger();
    fields.sevenBitInteger(); // the attributes
    const quint32 time = (fileFlags & rar5FileTime) ? fields.field<quint32>() : 0;
    const quint32 crc = (fileFlags & rar5FileCrc) ? fields.field<quint32>() : 0;
    const quint64 compression = fields.sevenBitInteger();
    fields.sevenBitInteger(); // the host system
    const QByteArray stored = fields.bytes(qint64(qMin<quint64>(fields.sevenBitInteger(), quint64(fields.left()) + 1)));
    if (fields.failed() || extraSize > quint64(fields.left()) || unpacked > largestSize || data > largestSize) {
        return std::nullopt;
    }
    ZipDirEntry entry;
    entry.name = unicodeNameText(QString::fromUtf8(stored));
    const bool folder = fileFlags & rar5Folder;
    if (folder && !entry.name.endsWith(QLatin1Char('/'))) {
        entry.name += QLatin1Char('/');
    }
    entry.methodName = rar5MethodName(compression);
    entry.compressedSize = qint64(data);
    entry.uncompressedSize = qint64(unpacked);
    if (fileFlags & rar5FileTime) {
        entry.setModified(time);
    }
    const bool keyedCrc =
        readRar5Extra(Block(header.bytes(header.size() - qint64(extraSize), qint64(extraSize))), entry);
    if ((fileFlags & rar5FileCrc) && !folder && !keyedCrc) {
        entry.crc = crc;
    }
    return entry;
}

ArchiveListing rar5Listing(ArchiveBytes &bytes)
{
    QList<ZipDirEntry> entries;
    quint64 at = 8;
    while (at < quint64(bytes.size())) {
        // The CRC and the size, its integer at most 3 bytes long.
        const std::optional<Block> start = bytes.read(at, qMin<quint64>(7, quint64(bytes.size()) - at));
        if (!start) {
            return listingOf(ZipDir::Corrupt);
        }
        BlockFields sizeField(*start);
        sizeField.skip(4);
        const quint64 size = sizeField.sevenBitInteger();
        if (sizeField.failed() || size == 0 || size > rar5LongestHeader) {
            return listingOf(ZipDir::Corrupt);
        }
        const quint64 fieldsAt = at + quint64(sizeField.at());
        const std::optional<Block> header = bytes.read(fieldsAt, size);
        if (!header ||
            crc32Of(start->bytes(4, sizeField.at() - 4) + header->bytes(0, qint64(size))) != start->field<quint32>(0)) {
            return listingOf(ZipDir::Corrupt);
        }
        BlockFields fields(*header);
        const quint64 type = fields.sevenBitInteger();
        const quint64 flags = fields.sevenBitInteger();
        const quint64 extraSize = (flags & rar5Extra) ? fields.sevenBitInteger() : 0;
        const quint64 data = (flags & rar5Data) ? fields.sevenBitInteger() : 0;
        if (type == rar5Encryption) {
            return listingOf(ZipDir::Encrypted);
        }
        if (type == rar5File) {
            const std::optional<ZipDirEntry> entry = rar5Entry(fields, *header, extraSize, data);
            if (!entry) {
                return listingOf(ZipDir::Corrupt);
            }
            entries.append(*entry);
        }
        if (fields.failed() || data > quint64(bytes.size()) - (fieldsAt + size)) {
            return listingOf(ZipDir::Corrupt);
        }
        if (type == rar5End) {
            break;
        }
        at = fieldsAt + size + data;
    }
    return listingOf(ZipDir::Read, std::move(entries));
}

ArchiveListing readRar(ArchiveBytes &bytes)
{
    const std::optional<Block> marker = bytes.read(0, qMin<qint64>(8, bytes.size()));
    if (marker && marker->hasSignature(0, "Rar!\x1A\x07\x01\x00", 8)) {
        return rar5Listing(bytes);
    }
    if (marker && marker->hasSignature(0, "Rar!\x1A\x07\x00", 7)) {
        return rar4Listing(bytes);
    }
    return listingOf(ZipDir::NotAZipFile);
}

} // namespace

ArchiveListing readRarDirectory(QIODevice &archive)
{
    return readArchiveBytes(archive, readRar);
}
