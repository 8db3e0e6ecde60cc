// What CAB's and RAR's own headers say of their entries that libarchive does not tell: each
// entry's method in the format's terms and its compressed size. Only the headers are read, every
// field checked against the archive's bounds; headers that do not hold together give nothing.

#include "archives/archivebytes.h"
#include "archives/archivereaders.h"

#include <limits>

namespace {

// CAB: the header (CFHEADER), then one CFFOLDER per folder, and at coffFiles one CFFILE per
// file, each naming the folder its data lie in. A folder is compressed as a whole, by the method
// its typeCompress names, so a file has no compressed size of its own: it is recorded as 0.
constexpr quint16 cabPreviousCabinet = 0x0001;
constexpr quint16 cabNextCabinet = 0x0002;
constexpr quint16 cabReservePresent = 0x0004;
// The folder indexes of files that continue from or into a neighbouring cabinet: the first
// folder, the last and the first again.
constexpr quint16 cabContinuedFromPrevious = 0xFFFD;
constexpr quint16 cabContinuedToNext = 0xFFFE;
constexpr quint16 cabContinuedBoth = 0xFFFF;
// The longest NUL-terminated string a CAB holds (a name, or the name of a neighbour cabinet).
constexpr quint64 cabLongestString = 256;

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

// Where the NUL-terminated string at offset ends (past its NUL); nothing when it does not.
std::optional<quint64> pastString(ArchiveBytes &bytes, quint64 at)
{
    const std::optional<Block> text =
        bytes.read(at, qMin<quint64>(cabLongestString, quint64(bytes.size()) - qMin(at, quint64(bytes.size()))));
    if (!text) {
        return std::nullopt;
    }
    const qsizetype nul = text->bytes(0, text->size()).indexOf('\0');
    return nul < 0 ? std::nullopt : std::optional<quint64>(at + quint64(nul) + 1);
}

} // namespace

std::optional<QList<EntryPacking>> readCabPacking(ArchiveBytes &bytes)
{
    const std::optional<Block> header = bytes.read(0, 36);
    if (!header || !header->hasSignature(0, "MSCF")) {
        return std::nullopt;
    }
    const quint32 filesAt = header->field<quint32>(16);
    const quint16 folderCount = header->field<quint16>(26);
    const quint16 fileCount = header->field<quint16>(28);
    const quint16 flags = header->field<quint16>(30);
    quint64 at = 36;
    quint64 folderReserve = 0;
    if (flags & cabReservePresent) {
        const std::optional<Block> reserve = bytes.read(at, 4);
        if (!reserve) {
            return std::nullopt;
        }
        folderReserve = reserve->field<quint8>(2);
        at += 4 + reserve->field<quint16>(0);
    }
    // The names of the previous and next cabinets and of their disks.
    const int neighbourStrings = ((flags & cabPreviousCabinet) ? 2 : 0) + ((flags & cabNextCabinet) ? 2 : 0);
    for (int i = 0; i < neighbourStrings; ++i) {
        const std::optional<quint64> past = pastString(bytes, at);
        if (!past) {
            return std::nullopt;
        }
        at = *past;
    }
    QList<QString> folderMethods;
    for (quint16 i = 0; i < folderCount; ++i) {
        const std::optional<Block> folder = bytes.read(at, 8);
        if (!folder) {
            return std::nullopt;
        }
        folderMethods.append(cabMethodName(folder->field<quint16>(6)));
        at += 8 + folderReserve;
    }
    QList<EntryPacking> files;
    at = filesAt;
    for (quint16 i = 0; i < fileCount; ++i) {
        const std::optional<Block> file = bytes.read(at, 16);
        const std::optional<quint64> past = file ? pastString(bytes, at + 16) : std::nullopt;
        if (!past) {
            return std::nullopt;
        }
        quint16 folder = file->field<quint16>(8);
        if (folder == cabContinuedFromPrevious || folder == cabContinuedBoth) {
            folder = 0;
        } else if (folder == cabContinuedToNext) {
            folder = quint16(folderCount - 1);
        }
        if (folder >= folderMethods.size()) {
            return std::nullopt;
        }
        files.append(EntryPacking{folderMethods.at(folder), 0});
        at = *past;
    }
    return files;
}

namespace {

// RAR 4: after the 7-byte marker, blocks of a CRC (the low half of the CRC-32 of the rest of the
// header), type, flags and header size; a block flagged long is followed by data whose size
// comes next. A file header (type 0x74) holds the size of its compressed data, its method byte
// (0x30 stored to 0x35 best) and, in its flags, the dictionary (64 KB shifted left; 7 for a
// folder).
constexpr quint8 rar4File = 0x74;
constexpr quint8 rar4Service = 0x7A;
constexpr quint8 rar4End = 0x7B;
constexpr quint16 rar4LongBlock = 0x8000;
constexpr quint16 rar4LargeFile = 0x0100;
constexpr quint64 rar4FileFields = 7 + 25;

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
        if (type == rar4End) {
            break;
        }
        const bool packed = type == rar4File || type == rar4Service;
        if ((packed && size < rar4FileFields) || (!packed && (flags & rar4LongBlock) && size < 11)) {
            return std::nullopt;
        }
        const std::optional<Block> block = bytes.read(at, size);
        if (!block) {
            return std::nullopt;
        }
        quint64 data = (packed || (flags & rar4LongBlock)) ? block->field<quint32>(7) : 0;
        if (packed && (flags & rar4LargeFile)) {
            if (size < rar4FileFields + 8) {
                return std::nullopt;
            }
            data |= quint64(block->field<quint32>(rar4FileFields)) << 32;
        }
        if (type == rar4File) {
            if ((crc32Of(block->bytes(2, size - 2)) & 0xFFFF) != block->field<quint16>(0)) {
                return std::nullopt;
            }
            files.append(EntryPacking{rar4MethodName(block->field<quint8>(7 + 18), flags), qint64(data)});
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
constexpr quint64 rar5End = 5;
constexpr quint64 rar5Extra = 0x01;
constexpr quint64 rar5Data = 0x02;
constexpr quint64 rar5FileTime = 0x02;
constexpr quint64 rar5FileCrc = 0x04;
// The longest header RAR 5 writes, and the longest its variable length integers get.
constexpr quint64 rar5LongestHeader = 2 * 1024 * 1024;
constexpr int rar5LongestInteger = 10;

// Reads variable length integers and fixed fields off a header, failing once past its end.
class Rar5Fields
{
public:
    explicit Rar5Fields(const Block &block)
        : m_block(block)
    {}

    bool failed() const { return m_failed; }
    qint64 at() const { return m_at; }

    quint64 integer()
    {
        quint64 value = 0;
        for (int i = 0; i < rar5LongestInteger && !m_failed; ++i) {
            if (m_at >= m_block.size()) {
                break;
            }
            const quint8 byte = m_block.field<quint8>(m_at++);
            value |= quint64(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80)) {
                return value;
            }
        }
        m_failed = true;
        return 0;
    }

    void skip(qint64 length)
    {
        m_failed = m_failed || length > m_block.size() - m_at;
        m_at += m_failed ? 0 : length;
    }

private:
    const Block &m_block;
    qint64 m_at = 0;
    bool m_failed = false;
};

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
        Rar5Fields sizeField(*start);
        sizeField.skip(4);
        const quint64 size = sizeField.integer();
        if (sizeField.failed() || size == 0 || size > rar5LongestHeader) {
            return std::nullopt;
        }
        const quint64 fieldsAt = at + quint64(sizeField.at());
        const std::optional<Block> header = bytes.read(fieldsAt, size);
        if (!header ||
            crc32Of(start->bytes(4, sizeField.at() - 4) + header->bytes(0, qint64(size))) != start->field<quint32>(0)) {
            return std::nullopt;
        }
        Rar5Fields fields(*header);
        const quint64 type = fields.integer();
        const quint64 flags = fields.integer();
        if (flags & rar5Extra) {
            fields.integer();
        }
        const quint64 data = (flags & rar5Data) ? fields.integer() : 0;
        if (type == rar5File) {
            const quint64 fileFlags = fields.integer();
            fields.integer(); // the unpacked size
            fields.integer(); // the attributes
            fields.skip(((fileFlags & rar5FileTime) ? 4 : 0) + ((fileFlags & rar5FileCrc) ? 4 : 0));
            const quint64 compression = fields.integer();
            if (fields.failed() || data > quint64(std::numeric_limits<qint64>::max())) {
                return std::nullopt;
            }
            files.append(EntryPacking{rar5MethodName(compression), qint64(data)});
        }
        if (fields.failed() || data > quint64(bytes.size()) - (fieldsAt + size)) {
            return std::nullopt;
        }
        if (type == rar5End) {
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
