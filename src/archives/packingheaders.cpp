// What CAB's own headers say of its entries that libarchive does not tell: each entry's method
// in the format's terms and its compressed size. Only the headers are read, its data blocks'
// headers too, every field checked against the archive's bounds; headers that do not hold
// together give nothing.

#include "archives/archivebytes.h"
#include "archives/archivereaders.h"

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
