// What a 7z archive's own header says of its entries that libarchive does not tell: the method
// of each entry's folder in 7-Zip's terms ("LZMA2:24", "BCJ LZMA:24") and the size of its
// packed data. Only the header is read (and, when it is encoded, unpacked in memory), every
// field checked against the header's bounds; a header that does not hold together gives nothing.
//
// A 7z starts with a signature header of 32 bytes: the signature, the version, the CRC-32 of
// the next 20 bytes, then where the end header lies (counted from the signature header's end),
// its size and its CRC-32. The end header is the header itself or, as 7-Zip writes it unless
// told otherwise, an encoded header: the description of one folder whose unpacked bytes are the
// header, packed with LZMA as a rule.
//
// The header lists the folders (each a chain of coders packing a run of streams, each stream an
// entry's data; a solid archive packs many entries in one folder), then the entries, in the
// order of their streams. An entry without data (a folder, an empty file) has no stream.

#include "archives/archivereaders.h"
#include "archives/sevenzipstreams.h"

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

using namespace SevenZip;

// Far beyond the header of any real archive (a hundred thousand entries take a few megabytes).
constexpr quint64 longestHeader = 32 * 1024 * 1024;
// An encoded header whose unpacked bytes are again an encoded header, at most this many times.
constexpr int mostEncodings = 4;
// The most entries listed: a header a few bytes long can unpack to megabytes of entries without
// data, whose listing would take gigabytes.
constexpr quint64 mostEntries = 1'000'000;

// The bytes an encoded header's folder unpacks to: nothing when they do not hold together, and
// unread when the folder's coders are other than the one LZMA, LZMA2 or Copy 7-Zip packs its
// headers with.
struct Unpacked
{
    enum { Done, Damaged, Encrypted, Unread } state = Damaged;
    QByteArray bytes;
};

Unpacked lzmaDecoded(const QByteArray &packed, const Coder &coder, quint64 unpackSize, lzma_vli filterId)
{
    lzma_filter filters[2] = {{filterId, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const uint8_t *>(coder.properties.constData()),
                               size_t(coder.properties.size())) != LZMA_OK) {
        return {};
    }
    // No match reaches further back than the bytes unpacked: a dictionary as long as they are is
    // enough, and spares the memory a damaged header might ask for.
    auto *options = static_cast<lzma_options_lzma *>(filters[0].options);
    options->dict_size = quint32(qMin<quint64>(options->dict_size, qMax<quint64>(unpackSize, LZMA_DICT_SIZE_MIN)));
    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret opened = lzma_raw_decoder(&stream, filters);
    std::free(filters[0].options);
    if (opened != LZMA_OK) {
        return {};
    }
    Unpacked unpacked{Unpacked::Done, QByteArray(qsizetype(unpackSize), Qt::Uninitialized)};
    stream.next_in = reinterpret_cast<const uint8_t *>(packed.constData());
    stream.avail_in = size_t(packed.size());
    stream.next_out = reinterpret_cast<uint8_t *>(unpacked.bytes.data());
    stream.avail_out = size_t(unpacked.bytes.size());
    lzma_ret coded = LZMA_OK;
    while (coded == LZMA_OK && stream.avail_out > 0) {
        const size_t before = stream.avail_out + stream.avail_in;
        coded = lzma_code(&stream, LZMA_RUN);
        if (stream.avail_out + stream.avail_in == before) {
            break;
        }
    }
    const bool whole = (coded == LZMA_OK || coded == LZMA_STREAM_END) && stream.avail_out == 0;
    lzma_end(&stream);
    return whole ? unpacked : Unpacked{};
}

Unpacked unpackHeader(ArchiveBytes &bytes, const Streams &streams)
{
    if (streams.folders.size() != 1 || streams.packSizes.isEmpty()) {
        return {};
    }
    const SevenZipFolder &folder = streams.folders.first();
    if (folder.packedSize > longestHeader || folder.unpackSize > longestHeader) {
        return {};
    }
    if (std::any_of(folder.coders.cbegin(), folder.coders.cend(), isEncryption)) {
        return {Unpacked::Encrypted, {}};
    }
    if (folder.coders.size() != 1 || folder.packStreams != 1) {
        return {Unpacked::Unread, {}};
    }
    const std::optional<Block> packed =
        bytes.read(quint64(signatureHeaderBytes) + streams.packPosition, folder.packedSize);
    if (!packed) {
        return {};
    }
    const QByteArray packedBytes = packed->bytes(0, packed->size());
    const Coder &coder = folder.coders.first();
    Unpacked unpacked;
    if (coder.id == QByteArray("\x03\x01\x01")) {
        unpacked = lzmaDecoded(packedBytes, coder, folder.unpackSize, LZMA_FILTER_LZMA1);
    } else if (coder.id == QByteArray("\x21")) {
        unpacked = lzmaDecoded(packedBytes, coder, folder.unpackSize, LZMA_FILTER_LZMA2);
    } else if (coder.id == QByteArray(1, '\0')) {
        unpacked =
            packedBytes.size() == qsizetype(folder.unpackSize) ? Unpacked{Unpacked::Done, packedBytes} : Unpacked{};
    } else {
        return {Unpacked::Unread, {}};
    }
    if (unpacked.state == Unpacked::Done && folder.crc && crc32Of(unpacked.bytes) != *folder.crc) {
        return {};
    }
    return unpacked;
}

// The properties of the archive, each a type, a size and that many bytes, none of them needed.
void skipArchiveProperties(BlockFields &fields)
{
    for (quint64 type = fields.sevenZipNumber(); type != End && !fields.failed(); type = fields.sevenZipNumber()) {
        fields.skip(qint64(qMin<quint64>(fields.sevenZipNumber(), quint64(fields.left()) + 1)));
    }
}

// What the files' properties say of them, each property a vector of one value a file (or an
// empty stream), stored in the header itself (7-Zip never stores one elsewhere, "external").
struct FileProperties
{
    QList<bool> emptyStream;
    QList<bool> emptyFile; // of the empty streams: a file, not a folder
    QStringList names;
    QList<std::optional<qint64>> modified; // seconds since 1970
};

// The names, in UTF-16 (low byte first), each ended by a NUL.
QStringList namesOf(BlockFields &fields, quint64 count)
{
    const QByteArray bytes = fields.bytes(fields.left());
    QStringList names;
    qsizetype start = 0;
    for (qsizetype at = 0; at + 1 < bytes.size() && quint64(names.size()) < count; at += 2) {
        if (bytes.at(at) == '\0' && bytes.at(at + 1) == '\0') {
            names.append(
                QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + start), (at - start) / 2));
            start = at + 2;
        }
    }
    if (quint64(names.size()) != count) {
        fields.fail();
    }
    return names;
}

// The times defined, each a Windows FILETIME (100 ns since 1601).
QList<std::optional<qint64>> timesOf(BlockFields &fields, quint64 count)
{
    constexpr qint64 ticksPerSecond = 10'000'000;
    constexpr qint64 windowsEpochSeconds = 11'644'473'600;
    const QList<bool> defined = definedVector(fields, count);
    QList<std::optional<qint64>> times;
    if (fields.field<quint8>() != 0) {
        fields.fail();
    }
    for (const bool there : defined) {
        const quint64 ticks = there ? fields.field<quint64>() : 0;
        times.append(there ? std::optional<qint64>(qint64(ticks / ticksPerSecond) - windowsEpochSeconds)
                           : std::nullopt);
    }
    return times;
}

std::optional<FileProperties> readFileProperties(BlockFields &fields, quint64 count)
{
    FileProperties files;
    files.emptyStream = QList<bool>(qsizetype(count), false);
    for (quint64 type = fields.sevenZipNumber(); type != End && !fields.failed(); type = fields.sevenZipNumber()) {
        const quint64 size = fields.sevenZipNumber();
        const Block property(fields.bytes(qint64(qMin<quint64>(size, quint64(fields.left()) + 1))));
        BlockFields values(property);
        if (type == EmptyStream) {
            files.emptyStream = bitVector(values, count);
        } else if (type == EmptyFile) {
            files.emptyFile = bitVector(values, quint64(files.emptyStream.count(true)));
        } else if (type == Name) {
            if (values.field<quint8>() != 0) {
                return std::nullopt;
            }
            files.names = namesOf(values, count);
        } else if (type == ModifiedTime) {
            files.modified = timesOf(values, count);
        }
        if (values.failed()) {
            return std::nullopt;
        }
    }
    if (fields.failed()) {
        return std::nullopt;
    }
    return files;
}

// The entries, each given its stream's size and CRC, its folder's method, and the folder's
// packed size on the first entry of the folder (as 7-Zip lists a solid folder: its other
// entries have no packed size of their own). An entry without data is stored, with nothing
// packed: a folder, unless the header says it is an empty file.
std::optional<QList<ZipDirEntry>> readFilesInfo(BlockFields &fields, const Streams &streams)
{
    const quint64 count = countOf(fields);
    const std::optional<FileProperties> files = count <= mostEntries ? readFileProperties(fields, count) : std::nullopt;
    if (!files) {
        return std::nullopt;
    }
    QList<ZipDirEntry> entries;
    qsizetype folder = 0;
    quint64 stream = 0;
    qsizetype empties = 0;
    for (qsizetype i = 0; i < qsizetype(count); ++i) {
        ZipDirEntry entry;
        entry.name = i < files->names.size() ? unicodeNameText(files->names.at(i)) : QString();
        if (i < files->modified.size() && files->modified.at(i)) {
            entry.setModified(*files->modified.at(i));
        }
        if (files->emptyStream.at(i)) {
            const bool emptyFile = empties < files->emptyFile.size() && files->emptyFile.at(empties);
            ++empties;
            if (!emptyFile && !entry.name.endsWith(QLatin1Char('/'))) {
                entry.name += QLatin1Char('/');
            }
            entry.methodName = QStringLiteral("Stored");
            entries.append(entry);
            continue;
        }
        while (folder < streams.folders.size() && stream == streams.folders.at(folder).streams) {
            ++folder;
            stream = 0;
        }
        if (folder == streams.folders.size()) {
            return std::nullopt;
        }
        const SevenZipFolder &holder = streams.folders.at(folder);
        const quint64 size = holder.streamSizes.at(qsizetype(stream));
        if (size > quint64(std::numeric_limits<qint64>::max()) ||
            holder.packedSize > quint64(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        entry.uncompressedSize = qint64(size);
        entry.compressedSize = stream == 0 ? qint64(holder.packedSize) : 0;
        entry.methodName = folderMethod(holder);
        entry.crc = holder.streamCrcs.at(qsizetype(stream));
        entries.append(entry);
        ++stream;
    }
    return entries;
}

std::optional<QList<ZipDirEntry>> readHeader(BlockFields &fields, const ArchiveBytes &bytes)
{
    Streams streams;
    std::optional<QList<ZipDirEntry>> entries = QList<ZipDirEntry>();
    for (quint64 id = fields.sevenZipNumber(); id != End && !fields.failed() && entries; id = fields.sevenZipNumber()) {
        if (id == ArchiveProperties) {
            skipArchiveProperties(fields);
        } else if (id == AdditionalStreams || id == MainStreams) {
            const std::optional<Streams> read = readStreams(fields, bytes);
            if (!read) {
                return std::nullopt;
            }
            streams = id == MainStreams ? *read : streams;
        } else if (id == FilesInfo) {
            entries = readFilesInfo(fields, streams);
        } else {
            fields.fail();
        }
    }
    return fields.failed() ? std::nullopt : entries;
}

ArchiveListing readSevenZip(ArchiveBytes &bytes)
{
    const std::optional<Block> start = bytes.read(0, signatureHeaderBytes);
    if (!start || !start->hasSignature(0, "7z\xBC\xAF\x27\x1C", 6)) {
        return listingOf(ZipDir::NotAZipFile);
    }
    if (crc32Of(start->bytes(12, 20)) != start->field<quint32>(8)) {
        return listingOf(ZipDir::Corrupt);
    }
    const quint64 offset = start->field<quint64>(12);
    const quint64 size = start->field<quint64>(20);
    if (size == 0) {
        return listingOf(ZipDir::Read); // an archive of no entries
    }
    if (size > longestHeader || offset > quint64(bytes.size())) {
        return listingOf(ZipDir::Corrupt);
    }
    const std::optional<Block> end = bytes.read(quint64(signatureHeaderBytes) + offset, size);
    if (!end || crc32Of(end->bytes(0, end->size())) != start->field<quint32>(28)) {
        return listingOf(ZipDir::Corrupt);
    }
    QByteArray header = end->bytes(0, end->size());
    for (int encodings = 0; encodings <= mostEncodings; ++encodings) {
        const Block block(header);
        BlockFields fields(block);
        const quint64 id = fields.sevenZipNumber();
        if (id == Header) {
            std::optional<QList<ZipDirEntry>> entries = readHeader(fields, bytes);
            return entries ? listingOf(ZipDir::Read, std::move(*entries)) : listingOf(ZipDir::Corrupt);
        }
        const std::optional<Streams> streams = id == EncodedHeader ? readStreams(fields, bytes) : std::nullopt;
        if (!streams) {
            return listingOf(ZipDir::Corrupt);
        }
        Unpacked unpacked = unpackHeader(bytes, *streams);
        switch (unpacked.state) {
        case Unpacked::Done:
            header = std::move(unpacked.bytes);
            continue;
        case Unpacked::Damaged:
            return listingOf(ZipDir::Corrupt);
        case Unpacked::Encrypted:
            return listingOf(ZipDir::Encrypted);
        case Unpacked::Unread:
            // Packed by a method only libarchive unpacks: it reads the header.
            return readLibarchiveDirectory(bytes.device(), ArchiveFormat::SevenZip);
        }
    }
    return listingOf(ZipDir::Corrupt);
}

} // namespace

ArchiveListing readSevenZipDirectory(QIODevice &archive)
{
    return readArchiveBytes(archive, readSevenZip);
}
