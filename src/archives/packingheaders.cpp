// What CAB's and RAR's own headers say of their entries that libarchive does not tell: each
// entry's method in the format's terms and its compressed size. Only the headers are read (of a
// CAB, its data blocks' headers too), every field checked against the archive's bounds; headers
// that do not hold together give nothing.

#include "archives/archivebytes.h"
#include "archives/archivereaders.h"

#include <limits>

namespace {

// CAB: the header (CFHEADER), then one CFFOLDER per folder, and at coffFiles one CFFILE per
// file, each naming the folder its data lie in. A folder is compressed as a whole, by the method
// its typeCompress names, in CFDATA blocks from its coffCabStart on, each a block header and its
// compressed bytes; so a file has no compressed size of its own. The folder's compressed size
// (its blocks' compressed bytes) is given on its first file, and 0 on the others.
constexpr quint16 cabPreviousCabinet = 0x0001;
constexpr quint16 cabNextCabinet = 0x0002;
constexpr quint16 cabReservePresent = 0x0004;
// The folder indexes of files that continue from or into a neighbouring cabinet: the first
// folder, the last and the first again.
constexpr quint16 cabContinuedFromPrevious = 0xFFFD;
constexpr quint16 cabContinuedToNext = 0xFFFE;
constexpr quint16 cabContinuedBoth = 0xFFFF;
// The longest NUL-terminated string a CAB holds (a name, or the name of a neighbour cabinet).
constexpr qint64 cabLongestString = 256;
constexpr quint64 cabHeaderBytes = 36;
// The most the header, its reserve, the neighbours' names and one folder take.
constexpr quint64 cabLongestHeader = cabHeaderBytes + 4 + 0xFFFF + 4 * cabLongestString;
constexpr quint64 cabLongestFolder = 8 + 0xFF;
constexpr quint64 cabLongestFile = 16 + cabLongestString;

QString cabMethodName(quint16 typeCompress)
{
    switch (typeCompress & 0x000F) {
    case 0:
        return QStringLiteral("None");
    case 1:
        return QStringLiteral("MSZIP");
    case 2:
        return QStringLiteral("Quantum");
    case 3:
        return QStringLiteral("LZX:%1").arg((typeCompress >> 8) & 0x1F);
    default:
        return QStringLiteral("Unknown");
    }
}

struct CabFolder
{
    QString method;
    qint64 compressedSize = 0;
    bool given = false; // to a file already
};

// The compressed bytes of the count data blocks from offset on, each with a reserve of that
// many bytes; nothing when they do not lie in the archive.
std::optional<qint64> cabCompressedSize(ArchiveBytes &bytes, quint64 at, quint16 count, quint8 reserve)
{
    qint64 compressed = 0;
    for (quint16 i = 0; i < count; ++i) {
        const std::optional<Block> block = bytes.read(at, 8);
        if (!block) {
            return std::nullopt;
        }
        const quint16 size = block->field<quint16>(4);
        compressed += size;
        at += 8 + reserve + size;
    }
    return at <= quint64(bytes.size()) ? std::optional<qint64>(compressed) : std::nullopt;
}

} // namespace

std::optional<QList<EntryPacking>> readCabPacking(ArchiveBytes &bytes)
{
    const std::optional<Block> start = bytes.read(0, cabHeaderBytes);
    if (!start || !start->hasSignature(0, "MSCF")) {
        return std::nullopt;
    }
    // The headers from the start to the last file's, read at once.
    const quint32 filesAt = start->field<quint32>(16);
    const quint16 folderCount = start->field<quint16>(26);
    const quint16 fileCount = start->field<quint16>(28);
    const quint64 headersEnd =
        qMax<quint64>(cabLongestHeader + folderCount * cabLongestFolder, quint64(filesAt) + fileCount * cabLongestFile);
    const std::optional<Block> headers = bytes.read(0, qMin(headersEnd, quint64(bytes.size())));
    if (!headers) {
        return std::nullopt;
    }
    BlockFields header(*headers, 30);
    const quint16 flags = header.field<quint16>();
    header.skip(4); // the set's ID and this cabinet's number in it
    quint8 folderReserve = 0;
    quint8 dataReserve = 0;
    if (flags & cabReservePresent) {
        const quint16 headerReserve = header.field<quint16>();
        folderReserve = header.field<quint8>();
        dataReserve = header.field<quint8>();
        header.skip(headerReserve);
    }
    // The names of the previous and next cabinets and of their disks.
    const int neighbourStrings = ((flags & cabPreviousCabinet) ? 2 : 0) + ((flags & cabNextCabinet) ? 2 : 0);
    for (int i = 0; i < neighbourStrings; ++i) {
        header.nulTerminated(cabLongestString);
    }
    QList<CabFolder> folders;
    for (quint16 i = 0; i < folderCount && !header.failed(); ++i) {
        const quint32 dataAt = header.field<quint32>();
        const quint16 blocks = header.field<quint16>();
        const quint16 typeCompress = header.field<quint16>();
        header.skip(folderReserve);
        const std::optional<qint64> compressed =
            header.failed() ? std::nullopt : cabCompressedSize(bytes, dataAt, blocks, dataReserve);
        if (!compressed) {
            return std::nullopt;
        }
        folders.append(CabFolder{cabMethodName(typeCompress), *compressed});
    }
    if (header.failed()) {
        return std::nullopt;
    }
    QList<EntryPacking> files;
    BlockFields file(*headers, filesAt);
    for (quint16 i = 0; i < fileCount; ++i) {
        file.skip(8); // the uncompressed size and where the file starts in its folder
        quint16 folder = file.field<quint16>();
        file.skip(6); // the date, time and attributes
        file.nulTerminated(cabLongestString);
        if (folder == cabContinuedFromPrevious || folder == cabContinuedBoth) {
            folder = 0;
        } else if (folder == cabContinuedToNext) {
            folder = quint16(folderCount - 1);
        }
        if (file.failed() || folder >= folders.size()) {
            return std::nullopt;
        }
        CabFolder &holder = folders[folder];
        files.append(EntryPacking{holder.method, holder.given ? 0 : holder.compressedSize});
        holder.given = true;
    }
    return files;
}

namespace {

// RAR 4: after the 7-byte marker, blocks of a CRC (the low half of the CRC-32 of the rest of the
// header), type, flags and header size; a block flagged long is followed by data whose size
// comes next. A file header (type 0x74) holds the size of its compressed data, its method byte
// (0x30 stored to 0x35 best) and, in its flags, the dictionary (64 KB shifted left; 7 for a
// folder).
constexpr quint8 rar4Main = 0x73;
constexpr quint16 rar4EncryptedHeaders = 0x0080;
constexpr quint8 rar4File = 0x74;
constexpr quint8 rar4Service = 0x7A;
constexpr quint8 rar4End = 0x7B;
constexpr quint16 rar4LongBlock = 0x8000;
constexpr quint16 rar4LargeFile = 0x0100;

QString rar4MethodName(quint8 method, quint16 flags)
{
    if (method < 0x30 || method > 0x35) {
        return QStringLiteral("Unknown");
    }
    const int dictionary = (flags >> 5) & 7;
    const QString name = QStringLiteral("m%1").arg(method - 0x30);
    return dictionary == 7 ? name : name + QStringLiteral(":%1").arg(16 + dictionary);
}

std::optional<QList<EntryPacking>> readRar4(ArchiveBytes &bytes)
{
    QList<EntryPacking> files;
    quint64 at = 7;
    while (at < quint64(bytes.size())) {
        const std::optional<Block> start = bytes.read(at, 7);
        if (!start || start->field<quint16>(5) < 7) {
            return std::nullopt;
        }
        const quint8 type = start->field<quint8>(2);
        const quint16 flags = start->field<quint16>(3);
        const quint16 size = start->field<quint16>(5);
        // Headers encrypted after the main one cannot be read here; libarchive says so.
        if (type == rar4End || (type == rar4Main && (flags & rar4EncryptedHeaders))) {
            break;
        }
        const std::optional<Block> block = bytes.read(at, size);
        if (!block) {
            return std::nullopt;
        }
        BlockFields fields(*block, 7);
        const bool packed = type == rar4File || type == rar4Service;
        quint64 data = (packed || (flags & rar4LongBlock)) ? fields.field<quint32>() : 0;
        quint8 method = 0;
        if (packed) {
            // The unpacked size, the system, the CRC, the time and the version to unpack.
            fields.skip(4 + 1 + 4 + 4 + 1);
            method = fields.field<quint8>();
            fields.skip(2 + 4); // the name's size and the attributes
            if (flags & rar4LargeFile) {
                data |= quint64(fields.field<quint32>()) << 32;
            }
        }
        if (fields.failed()) {
            return std::nullopt;
        }
        if (type == rar4File) {
            if ((crc32Of(block->bytes(2, size - 2)) & 0xFFFF) != block->field<quint16>(0)) {
                return std::nullopt;
            }
            files.append(EntryPacking{rar4MethodName(method, flags), qint64(data)});
        }
        if (data > quint64(bytes.size()) - (at + size)) {
            return std::nullopt;
        }
        at += size + data;
    }
    return files;
}

// RAR 5: after the 8-byte marker, headers of a CRC-32, a size and fields, most of them variable
// length integers (7 bits a byte, the high bit saying that another follows). A file header
// (type 2) holds the size of its data and its compression information: the version of the
// algorithm, the method (0 stored to 5 best) and the dictionary (128 KB shifted left).
constexpr quint64 rar5File = 2;
constexpr quint64 rar5Encryption = 4;
constexpr quint64 rar5End = 5;
constexpr quint64 rar5Extra = 0x01;
constexpr quint64 rar5Data = 0x02;
constexpr quint64 rar5FileTime = 0x02;
constexpr quint64 rar5FileCrc = 0x04;
// The longest header RAR 5 writes.
constexpr quint64 rar5LongestHeader = 2 * 1024 * 1024;

QString rar5MethodName(quint64 compression)
{
    const quint64 dictionary = quint64(128) << ((compression >> 10) & 0x0F);
    const QString size = dictionary < 1024          ? QStringLiteral("%1K").arg(dictionary)
                         : dictionary < 1024 * 1024 ? QStringLiteral("%1M").arg(dictionary / 1024)
                                                    : QStringLiteral("%1G").arg(dictionary / (1024 * 1024));
    return QStringLiteral("v%1:m%2:%3").arg(6 + (compression & 0x3F)).arg((compression >> 7) & 7).arg(size);
}

std::optional<QList<EntryPacking>> readRar5(ArchiveBytes &bytes)
{
    QList<EntryPacking> files;
    quint64 at = 8;
    while (at < quint64(bytes.size())) {
        // The CRC and the size, its integer at most 3 bytes long.
        const std::optional<Block> start = bytes.read(at, qMin<quint64>(7, quint64(bytes.size()) - at));
        if (!start) {
            return std::nullopt;
        }
        BlockFields sizeField(*start);
        sizeField.skip(4);
        const quint64 size = sizeField.sevenBitInteger();
        if (sizeField.failed() || size == 0 || size > rar5LongestHeader) {
            return std::nullopt;
        }
        const quint64 fieldsAt = at + quint64(sizeField.at());
        const std::optional<Block> header = bytes.read(fieldsAt, size);
        if (!header ||
            crc32Of(start->bytes(4, sizeField.at() - 4) + header->bytes(0, qint64(size))) != start->field<quint32>(0)) {
            return std::nullopt;
        }
        BlockFields fields(*header);
        const quint64 type = fields.sevenBitInteger();
        const quint64 flags = fields.sevenBitInteger();
        if (flags & rar5Extra) {
            fields.sevenBitInteger();
        }
        const quint64 data = (flags & rar5Data) ? fields.sevenBitInteger() : 0;
        if (type == rar5File) {
            const quint64 fileFlags = fields.sevenBitInteger();
            fields.sevenBitInteger(); // the unpacked size
            fields.sevenBitInteger(); // the attributes
            fields.skip(((fileFlags & rar5FileTime) ? 4 : 0) + ((fileFlags & rar5FileCrc) ? 4 : 0));
            const quint64 compression = fields.sevenBitInteger();
            if (fields.failed() || data > quint64(std::numeric_limits<qint64>::max())) {
                return std::nullopt;
            }
            files.append(EntryPacking{rar5MethodName(compression), qint64(data)});
        }
        if (fields.failed() || data > quint64(bytes.size()) - (fieldsAt + size)) {
            return std::nullopt;
        }
        if (type == rar5End || type == rar5Encryption) {
            break;
        }
        at = fieldsAt + size + data;
    }
    return files;
}

} // namespace

std::optional<QList<EntryPacking>> readRarPacking(ArchiveBytes &bytes)
{
    const std::optional<Block> marker = bytes.read(0, 8);
    if (marker && marker->hasSignature(0, "Rar!\x1A\x07\x01\x00", 8)) {
        return readRar5(bytes);
    }
    return readRar4(bytes);
}
