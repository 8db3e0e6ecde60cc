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

#include "archives/archivebytes.h"
#include "archives/archivereaders.h"

#include <lzma.h>

#include <cstdlib>

namespace {

enum Property : quint64 {
    End = 0x00,
    Header = 0x01,
    ArchiveProperties = 0x02,
    AdditionalStreams = 0x03,
    MainStreams = 0x04,
    FilesInfo = 0x05,
    PackInfo = 0x06,
    UnpackInfo = 0x07,
    SubStreamsInfo = 0x08,
    Size = 0x09,
    Crc = 0x0A,
    Folder = 0x0B,
    CodersUnpackSize = 0x0C,
    UnpackStreamCount = 0x0D,
    EmptyStream = 0x0E,
    EncodedHeader = 0x17,
};

constexpr qint64 signatureHeaderBytes = 32;
// Far beyond the header of any real archive (a hundred thousand entries take a few megabytes).
constexpr quint64 longestHeader = 32 * 1024 * 1024;
// The most streams a folder's coders have between them; 7-Zip's longest chain (BCJ2 and three
// LZMA) has seven.
constexpr quint64 mostFolderStreams = 32;
// An encoded header whose unpacked bytes are again an encoded header, at most this many times.
constexpr int mostEncodings = 4;

struct Coder
{
    QByteArray id;
    QByteArray properties;
};

struct SevenZipFolder
{
    QList<Coder> coders;
    quint64 packStreams = 1;
    quint64 outputs = 1;
    quint64 mainOutput = 0; // the output bound to no coder: the folder's unpacked bytes
    quint64 unpackSize = 0;
    std::optional<quint32> crc;
    quint64 packedSize = 0;
    quint64 streams = 1; // the entries' streams the unpacked bytes hold
};

struct Streams
{
    quint64 packPosition = 0;
    QList<quint64> packSizes;
    QList<SevenZipFolder> folders;
};

// The size of a dictionary or of memory as 7-Zip shows it: a power of two by its exponent
// ("24"), another size in megabytes, kilobytes or bytes ("3m", "96k", "1000b").
QString sizeText(quint64 bytes)
{
    if (bytes != 0 && (bytes & (bytes - 1)) == 0) {
        int exponent = 0;
        while ((quint64(1) << exponent) != bytes) {
            ++exponent;
        }
        return QString::number(exponent);
    }
    if (bytes % (1024 * 1024) == 0) {
        return QStringLiteral("%1m").arg(bytes / (1024 * 1024));
    }
    if (bytes % 1024 == 0) {
        return QStringLiteral("%1k").arg(bytes / 1024);
    }
    return QStringLiteral("%1b").arg(bytes);
}

quint32 littleEndian32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// A coder by 7-Zip's name for it and its properties: "LZMA:24" (a dictionary of 2^24 bytes, with
// lc, lp and pb when they are not the usual 3, 0 and 2), "LZMA2:96k", "PPMD:o6:mem24", "Delta:4",
// "7zAES:19"; a coder 7-Zip has no name for by its ID in hexadecimal.
QString coderName(const Coder &coder)
{
    const QByteArray &id = coder.id;
    const QByteArray &properties = coder.properties;
    if (id == QByteArray("\x03\x01\x01")) {
        if (properties.size() != 5) {
            return QStringLiteral("LZMA");
        }
        const quint8 bits = quint8(properties.at(0));
        const int lc = bits % 9;
        const int lp = (bits / 9) % 5;
        const int pb = bits / 45;
        return QStringLiteral("LZMA:") + sizeText(littleEndian32(properties, 1)) +
               (lc != 3 ? QStringLiteral(":lc%1").arg(lc) : QString()) +
               (lp != 0 ? QStringLiteral(":lp%1").arg(lp) : QString()) +
               (pb != 2 ? QStringLiteral(":pb%1").arg(pb) : QString());
    }
    if (id == QByteArray("\x21")) {
        const quint8 bits = properties.size() == 1 ? quint8(properties.at(0)) : 40;
        return bits < 40 ? QString(QStringLiteral("LZMA2:") + sizeText(quint64(2 | (bits & 1)) << (bits / 2 + 11)))
                         : QStringLiteral("LZMA2");
    }
    if (id == QByteArray("\x03\x04\x01")) {
        return properties.size() == 5 ? QStringLiteral("PPMD:o%1:mem%2")
                                            .arg(quint8(properties.at(0)))
                                            .arg(sizeText(littleEndian32(properties, 1)))
                                      : QStringLiteral("PPMD");
    }
    if (id == QByteArray("\x03")) {
        return properties.size() == 1 ? QStringLiteral("Delta:%1").arg(quint8(properties.at(0)) + 1)
                                      : QStringLiteral("Delta");
    }
    if (id == QByteArray("\x06\xF1\x07\x01")) {
        return properties.isEmpty() ? QStringLiteral("7zAES")
                                    : QStringLiteral("7zAES:%1").arg(quint8(properties.at(0)) & 0x3F);
    }
    static const QList<std::pair<QByteArray, QString>> plain{
        {QByteArray(1, '\0'), QStringLiteral("Copy")},
        {"\x04\x02\x02", QStringLiteral("BZip2")},
        {"\x04\x01\x08", QStringLiteral("Deflate")},
        {"\x04\x01\x09", QStringLiteral("Deflate64")},
        {"\x03\x03\x01\x03", QStringLiteral("BCJ")},
        {"\x03\x03\x01\x1B", QStringLiteral("BCJ2")},
        {"\x03\x03\x02\x05", QStringLiteral("PPC")},
        {"\x03\x03\x04\x01", QStringLiteral("IA64")},
        {"\x03\x03\x05\x01", QStringLiteral("ARM")},
        {"\x03\x03\x07\x01", QStringLiteral("ARMT")},
        {"\x03\x03\x08\x05", QStringLiteral("SPARC")},
        {"\x0A", QStringLiteral("ARM64")},
        {"\x0B", QStringLiteral("RISCV")},
    };
    for (const auto &[known, name] : plain) {
        if (id == known) {
            return name;
        }
    }
    return QString::fromLatin1(id.toHex().toUpper());
}

// A folder's method: its coders' names from the last stored to the first, as 7-Zip lists them
// (a filter before the compressor it feeds: "BCJ LZMA:24"; the encryption after: "LZMA2:24
// 7zAES:19").
QString folderMethod(const SevenZipFolder &folder)
{
    QStringList names;
    for (auto coder = folder.coders.crbegin(); coder != folder.coders.crend(); ++coder) {
        names.append(coderName(*coder));
    }
    return names.join(QLatin1Char(' '));
}

// A count of things each described in a byte or more, which the fields left can hold.
quint64 countOf(BlockFields &fields)
{
    const quint64 count = fields.sevenZipNumber();
    if (count > quint64(fields.left())) {
        fields.fail();
        return 0;
    }
    return count;
}

// A vector of bits, the first the highest of its first byte.
QList<bool> bitVector(BlockFields &fields, quint64 count)
{
    const QByteArray bytes = fields.bytes(qint64((count + 7) / 8));
    QList<bool> bits;
    for (quint64 i = 0; i < count && !fields.failed(); ++i) {
        bits.append(quint8(bytes.at(qsizetype(i / 8))) & (0x80 >> (i % 8)));
    }
    return bits;
}

// The CRCs of that many things: a byte saying whether all are there, or a vector of which are,
// then each CRC there.
QList<std::optional<quint32>> digests(BlockFields &fields, quint64 count)
{
    const bool all = fields.field<quint8>() != 0;
    if (all && count > quint64(fields.left()) / 4) {
        fields.fail();
        return {};
    }
    const QList<bool> defined = all ? QList<bool>(qsizetype(count), true) : bitVector(fields, count);
    QList<std::optional<quint32>> crcs;
    for (const bool there : defined) {
        crcs.append(there ? std::optional<quint32>(fields.field<quint32>()) : std::nullopt);
    }
    return crcs;
}

void readFolder(BlockFields &fields, SevenZipFolder &folder)
{
    const quint64 coders = fields.sevenZipNumber();
    if (coders == 0 || coders > mostFolderStreams) {
        fields.fail();
        return;
    }
    quint64 inputs = 0;
    quint64 outputs = 0;
    for (quint64 i = 0; i < coders && !fields.failed(); ++i) {
        const quint8 flags = fields.field<quint8>();
        Coder coder;
        coder.id = fields.bytes(flags & 0x0F);
        const bool complex = flags & 0x10;
        const quint64 coderInputs = complex ? fields.sevenZipNumber() : 1;
        const quint64 coderOutputs = complex ? fields.sevenZipNumber() : 1;
        if (flags & 0x20) {
            coder.properties = fields.bytes(qint64(qMin<quint64>(fields.sevenZipNumber(), quint64(fields.left()) + 1)));
        }
        inputs += qMin(coderInputs, mostFolderStreams + 1);
        outputs += qMin(coderOutputs, mostFolderStreams + 1);
        // Alternative methods (the high bit) are described but never written.
        if ((flags & 0x80) || inputs > mostFolderStreams || outputs > mostFolderStreams) {
            fields.fail();
        }
        folder.coders.append(coder);
    }
    // Every output but the folder's own feeds an input; the inputs left over are packed streams.
    const quint64 bindPairs = outputs - 1;
    if (fields.failed() || outputs == 0 || bindPairs >= inputs) {
        fields.fail();
        return;
    }
    QList<bool> bound(qsizetype(outputs), false);
    for (quint64 i = 0; i < bindPairs; ++i) {
        fields.sevenZipNumber(); // the input
        const quint64 output = fields.sevenZipNumber();
        if (output >= outputs) {
            fields.fail();
            return;
        }
        bound[qsizetype(output)] = true;
    }
    folder.outputs = outputs;
    folder.mainOutput = quint64(bound.indexOf(false));
    folder.packStreams = inputs - bindPairs;
    if (folder.packStreams > 1) {
        for (quint64 i = 0; i < folder.packStreams; ++i) {
            fields.sevenZipNumber(); // which input the packed stream feeds
        }
    }
}

void readPackInfo(BlockFields &fields, Streams &streams)
{
    streams.packPosition = fields.sevenZipNumber();
    const quint64 count = countOf(fields);
    streams.packSizes = QList<quint64>(qsizetype(count), 0);
    for (quint64 id = fields.sevenZipNumber(); id != End && !fields.failed(); id = fields.sevenZipNumber()) {
        if (id == Size) {
            for (quint64 &size : streams.packSizes) {
                size = fields.sevenZipNumber();
            }
        } else if (id == Crc) {
            digests(fields, count);
        } else {
            fields.fail();
        }
    }
}

void readUnpackInfo(BlockFields &fields, Streams &streams)
{
    if (fields.sevenZipNumber() != Folder) {
        fields.fail();
        return;
    }
    const quint64 count = countOf(fields);
    // Folders kept in a stream of their own (external) are described but never written.
    if (fields.field<quint8>() != 0) {
        fields.fail();
        return;
    }
    for (quint64 i = 0; i < count && !fields.failed(); ++i) {
        SevenZipFolder folder;
        readFolder(fields, folder);
        streams.folders.append(folder);
    }
    if (fields.sevenZipNumber() != CodersUnpackSize) {
        fields.fail();
        return;
    }
    for (SevenZipFolder &folder : streams.folders) {
        for (quint64 output = 0; output < folder.outputs; ++output) {
            const quint64 size = fields.sevenZipNumber();
            folder.unpackSize = output == folder.mainOutput ? size : folder.unpackSize;
        }
    }
    for (quint64 id = fields.sevenZipNumber(); id != End && !fields.failed(); id = fields.sevenZipNumber()) {
        if (id != Crc) {
            fields.fail();
            break;
        }
        const QList<std::optional<quint32>> crcs = digests(fields, count);
        for (qsizetype i = 0; i < qMin(crcs.size(), streams.folders.size()); ++i) {
            streams.folders[i].crc = crcs.at(i);
        }
    }
}

void readSubStreamsInfo(BlockFields &fields, Streams &streams)
{
    for (quint64 id = fields.sevenZipNumber(); id != End && !fields.failed(); id = fields.sevenZipNumber()) {
        if (id == UnpackStreamCount) {
            for (SevenZipFolder &folder : streams.folders) {
                folder.streams = countOf(fields);
            }
        } else if (id == Size) {
            // The sizes of every stream of a folder but its last, which holds the rest.
            for (const SevenZipFolder &folder : streams.folders) {
                for (quint64 i = 1; i < folder.streams && !fields.failed(); ++i) {
                    fields.sevenZipNumber();
                }
            }
        } else if (id == Crc) {
            // The CRCs of the streams whose folder does not give it: all but the only stream
            // of a folder with a CRC.
            quint64 count = 0;
            for (const SevenZipFolder &folder : streams.folders) {
                count += (folder.streams == 1 && folder.crc) ? 0 : folder.streams;
            }
            digests(fields, count);
        } else {
            fields.fail();
        }
    }
}

// The pack, folder and stream descriptions up to their end, each folder given the size of its
// packed streams, which must lie in the archive.
std::optional<Streams> readStreams(BlockFields &fields, const ArchiveBytes &bytes)
{
    Streams streams;
    for (quint64 id = fields.sevenZipNumber(); id != End && !fields.failed(); id = fields.sevenZipNumber()) {
        if (id == PackInfo) {
            readPackInfo(fields, streams);
        } else if (id == UnpackInfo) {
            readUnpackInfo(fields, streams);
        } else if (id == SubStreamsInfo) {
            readSubStreamsInfo(fields, streams);
        } else {
            fields.fail();
        }
    }
    if (fields.failed()) {
        return std::nullopt;
    }
    quint64 end = quint64(signatureHeaderBytes) + streams.packPosition;
    if (streams.packPosition > quint64(bytes.size())) {
        return std::nullopt;
    }
    qsizetype pack = 0;
    for (SevenZipFolder &folder : streams.folders) {
        for (quint64 i = 0; i < folder.packStreams; ++i, ++pack) {
            if (pack >= streams.packSizes.size()) {
                return std::nullopt;
            }
            const quint64 size = streams.packSizes.at(pack);
            if (size > quint64(bytes.size()) || end + size > quint64(bytes.size())) {
                return std::nullopt;
            }
            folder.packedSize += size;
            end += size;
        }
    }
    return streams;
}

// The bytes an encoded header's folder unpacks to: nothing when they do not hold together, and
// unread when the folder's coders are other than the one LZMA, LZMA2 or Copy 7-Zip packs its
// headers with.
struct Unpacked
{
    enum { Done, Damaged, Unread } state = Damaged;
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

// The entries, each given its folder's method, and the folder's packed size on the first entry
// of the folder (as 7-Zip lists a solid folder: its other entries have no packed size of their
// own). An entry without data is stored, with nothing packed.
std::optional<QList<EntryPacking>> readFilesInfo(BlockFields &fields, const Streams &streams)
{
    const quint64 count = countOf(fields);
    QList<bool> empty(qsizetype(count), false);
    for (quint64 type = fields.sevenZipNumber(); type != End && !fields.failed(); type = fields.sevenZipNumber()) {
        const quint64 size = fields.sevenZipNumber();
        const Block property(fields.bytes(qint64(qMin<quint64>(size, quint64(fields.left()) + 1))));
        if (type == EmptyStream) {
            BlockFields bits(property);
            empty = bitVector(bits, count);
            if (bits.failed()) {
                return std::nullopt;
            }
        }
    }
    if (fields.failed()) {
        return std::nullopt;
    }
    QList<EntryPacking> entries;
    qsizetype folder = 0;
    quint64 stream = 0;
    for (const bool none : empty) {
        if (none) {
            entries.append(EntryPacking{QStringLiteral("Stored"), 0});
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
        entries.append(EntryPacking{folderMethod(holder), stream == 0 ? qint64(holder.packedSize) : 0});
        ++stream;
    }
    return entries;
}

std::optional<QList<EntryPacking>> readHeader(BlockFields &fields, const ArchiveBytes &bytes)
{
    Streams streams;
    std::optional<QList<EntryPacking>> entries = QList<EntryPacking>();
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

} // namespace

std::optional<QList<EntryPacking>> readSevenZipPacking(ArchiveBytes &bytes)
{
    const std::optional<Block> start = bytes.read(0, signatureHeaderBytes);
    if (!start || !start->hasSignature(0, "7z\xBC\xAF\x27\x1C", 6) ||
        crc32Of(start->bytes(12, 20)) != start->field<quint32>(8)) {
        return std::nullopt;
    }
    const quint64 offset = start->field<quint64>(12);
    const quint64 size = start->field<quint64>(20);
    if (size == 0) {
        return QList<EntryPacking>(); // an archive of no entries
    }
    if (size > longestHeader || offset > quint64(bytes.size())) {
        return std::nullopt;
    }
    const std::optional<Block> end = bytes.read(quint64(signatureHeaderBytes) + offset, size);
    if (!end || crc32Of(end->bytes(0, end->size())) != start->field<quint32>(28)) {
        return std::nullopt;
    }
    QByteArray header = end->bytes(0, end->size());
    for (int encodings = 0; encodings <= mostEncodings; ++encodings) {
        const Block block(header);
        BlockFields fields(block);
        const quint64 id = fields.sevenZipNumber();
        if (id == Header) {
            return readHeader(fields, bytes);
        }
        const std::optional<Streams> streams = id == EncodedHeader ? readStreams(fields, bytes) : std::nullopt;
        if (!streams) {
            return std::nullopt;
        }
        Unpacked unpacked = unpackHeader(bytes, *streams);
        if (unpacked.state == Unpacked::Damaged) {
            return std::nullopt;
        }
        if (unpacked.state == Unpacked::Unread) {
            // Packed by a method read by libarchive alone: the entries keep an unknown method.
            return QList<EntryPacking>();
        }
        header = std::move(unpacked.bytes);
    }
    return std::nullopt;
}
