// The two archive formats of MS-DOS whose headers the program reads itself: ARJ and ARC.

#include "archives/archivebytes.h"
#include "archives/archivereaders.h"

#include <QByteArray>

namespace {

// The bytes before the first NUL (all of them when there is none).
QByteArray untilNul(const QByteArray &bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

// ARJ: each header is 0x60 0xEA, the length of its basic header (at most 2600 bytes; 0 ends the
// archive), the basic header, its CRC-32, and extended headers, each a length, its bytes and
// their CRC-32, up to a length of 0. The first header is the archive's own; each after it is an
// entry's, its compressed data following it.
constexpr quint16 arjLongestHeader = 2600;
constexpr quint8 arjDirectory = 3;
constexpr quint8 arjVolumeLabel = 4;
// The systems whose ARJ stores a time as seconds since 1970 (UTC) rather than DOS's fields.
constexpr quint8 arjUnix = 2;
constexpr quint8 arjNext = 8;
// Where the basic header's CRC of the original data ends; a shorter first part has none.
constexpr quint8 arjCrcEnd = 24;

// The basic header at offset and where what follows its extended headers starts; nothing when
// the header is not whole, or 0 bytes long (the end of the archive, then flagged by end).
struct ArjHeader
{
    Block basic;
    quint64 next;
};

std::optional<ArjHeader> arjHeaderAt(ArchiveBytes &archive, quint64 at, bool &end)
{
    const std::optional<Block> start = archive.read(at, 4);
    if (!start || !start->hasSignature(0, "\x60\xEA", 2)) {
        return std::nullopt;
    }
    const quint16 length = start->field<quint16>(2);
    end = length == 0;
    if (end || length > arjLongestHeader) {
        return std::nullopt;
    }
    const std::optional<Block> basic = archive.read(at + 4, quint64(length) + 4);
    if (!basic || crc32Of(basic->bytes(0, length)) != basic->field<quint32>(length) ||
        basic->field<quint8>(0) > length) {
        return std::nullopt;
    }
    quint64 next = at + 4 + length + 4;
    for (;;) {
        const std::optional<Block> extended = archive.read(next, 2);
        if (!extended) {
            return std::nullopt;
        }
        const quint16 extendedLength = extended->field<quint16>(0);
        next += 2;
        if (extendedLength == 0) {
            return ArjHeader{*basic, next};
        }
        if (!archive.read(next, quint64(extendedLength) + 4)) {
            return std::nullopt;
        }
        next += quint64(extendedLength) + 4;
    }
}

QString arjMethodName(quint8 method)
{
    if (method == 0) {
        return QStringLiteral("Stored");
    }
    return method <= 4 ? QStringLiteral("Method %1").arg(method) : QStringLiteral("Unknown");
}

ArchiveListing readArj(ArchiveBytes &archive)
{
    bool end = false;
    const std::optional<ArjHeader> main = arjHeaderAt(archive, 0, end);
    if (!main) {
        return listingOf(ZipDir::NotAZipFile);
    }
    ArchiveListing listing;
    quint64 at = main->next;
    for (;;) {
        const std::optional<ArjHeader> header = arjHeaderAt(archive, at, end);
        if (end) {
            break;
        }
        if (!header) {
            return listingOf(ZipDir::Corrupt);
        }
        const Block &basic = header->basic;
        const quint8 firstLength = basic.field<quint8>(0);
        if (firstLength < 20) {
            return listingOf(ZipDir::Corrupt);
        }
        const quint32 compressed = basic.field<quint32>(12);
        const quint64 data = header->next;
        if (compressed > quint64(archive.size()) - qMin(quint64(archive.size()), data)) {
            return listingOf(ZipDir::Corrupt);
        }
        at = data + compressed;
        const quint8 type = basic.field<quint8>(6);
        if (type == arjVolumeLabel) {
            continue;
        }
        ZipDirEntry entry;
        entry.name = nameText(untilNul(basic.bytes(firstLength, basic.size() - 4 - firstLength)), false);
        if (type == arjDirectory) {
            entry.name += QLatin1Char('/');
        }
        entry.methodName = arjMethodName(basic.field<quint8>(5));
        if (const quint8 host = basic.field<quint8>(3); host == arjUnix || host == arjNext) {
            entry.setModified(basic.field<quint32>(8));
        } else {
            entry.dosTime = basic.field<quint16>(8);
            entry.dosDate = basic.field<quint16>(10);
        }
        entry.compressedSize = compressed;
        entry.uncompressedSize = basic.field<quint32>(16);
        // The original data's CRC-32, ZIP's own; a folder has no data to check.
        if (type != arjDirectory && firstLength >= arjCrcEnd) {
            entry.crc = basic.field<quint32>(20);
        }
        listing.entries.append(std::move(entry));
    }
    listing.result = ZipDir::Read;
    return listing;
}

// ARC (and PAK, which added two methods): each entry is a header of 0x1A, its method, a name of 13
// bytes padded with NULs, the compressed size, DOS date and time, a CRC-16 and the original
// size (not in the oldest stored entries, method 1), then its data. The CRC-16 is not recorded:
// it cannot be compared with the CRC-32 of the same data in another archive. Method 0 ends the archive;
// methods 20 to 29 hold notes on the archive, 30 a folder whose entries its data hold.
constexpr qint64 arcHeaderSize = 29;
constexpr quint8 arcOldStored = 1;
constexpr quint8 arcFolder = 30;

QString arcMethodName(quint8 method)
{
    switch (method) {
    case 1:
    case 2:
        return QStringLiteral("Stored");
    case 3:
        return QStringLiteral("Packed");
    case 4:
        return QStringLiteral("Squeezed");
    case 5:
    case 6:
    case 7:
    case 8:
        return QStringLiteral("Crunched");
    case 9:
        return QStringLiteral("Squashed");
    case 10:
        return QStringLiteral("Crushed");
    case 11:
        return QStringLiteral("Distilled");
    default:
        return QStringLiteral("Unknown");
    }
}

// Whether the header at offset opens an archive: the marker, a method of an entry and a name
// that ends within its 13 bytes.
bool arcSignature(ArchiveBytes &archive)
{
    const std::optional<Block> start = archive.read(0, 15);
    if (!start || start->field<quint8>(0) != 0x1A) {
        return false;
    }
    const quint8 method = start->field<quint8>(1);
    return method >= 1 && method <= arcFolder && start->bytes(2, 13).contains('\0');
}

ArchiveListing readArc(ArchiveBytes &archive)
{
    if (!arcSignature(archive)) {
        return listingOf(ZipDir::NotAZipFile);
    }
    ArchiveListing listing;
    quint64 at = 0;
    // The end marker closes the archive; an archive that simply ends after an entry is whole too.
    while (at < quint64(archive.size())) {
        const std::optional<Block> start = archive.read(at, 2);
        if (!start || start->field<quint8>(0) != 0x1A) {
            return listingOf(ZipDir::Corrupt);
        }
        const quint8 method = start->field<quint8>(1);
        if (method == 0) {
            break;
        }
        const qint64 headerSize = method == arcOldStored ? arcHeaderSize - 4 : arcHeaderSize;
        const std::optional<Block> header = archive.read(at, quint64(headerSize));
        if (!header) {
            return listingOf(ZipDir::Corrupt);
        }
        const quint32 compressed = header->field<quint32>(15);
        const quint64 data = at + quint64(headerSize);
        if (compressed > quint64(archive.size()) - data) {
            return listingOf(ZipDir::Corrupt);
        }
        at = data + compressed;
        if (method >= 20 && method < arcFolder) {
            continue;
        }
        ZipDirEntry entry;
        entry.name = nameText(untilNul(header->bytes(2, 13)), false);
        if (method == arcFolder) {
            entry.name += QLatin1Char('/');
        }
        entry.methodName = arcMethodName(method);
        entry.dosDate = header->field<quint16>(19);
        entry.dosTime = header->field<quint16>(21);
        entry.compressedSize = compressed;
        entry.uncompressedSize = method == arcOldStored ? compressed : header->field<quint32>(25);
        listing.entries.append(std::move(entry));
    }
    listing.result = ZipDir::Read;
    return listing;
}

} // namespace

ArchiveListing readArjDirectory(QIODevice &archive)
{
    return readArchiveBytes(archive, readArj);
}

ArchiveListing readArcDirectory(QIODevice &archive)
{
    return readArchiveBytes(archive, readArc);
}
