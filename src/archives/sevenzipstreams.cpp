// The stream descriptions of a 7z header, each field checked against the header's bounds.

#include "archives/sevenzipstreams.h"

#include <QtEndian>

namespace SevenZip {

namespace {

// The most streams a folder's coders have between them; 7-Zip's longest chain (BCJ2 and three
// LZMA) has seven.
constexpr quint64 mostFolderStreams = 32;
// The same ID decides the name in coderName and the answer of isEncryption, so an archive shown as
// 7zAES is also one whose encoded header counts as encrypted.
const QByteArray aesId("\x06\xF1\x07\x01", 4);

// The size of a dictionary or of memory as 7-Zip shows it: a power of two by its exponent
// ("24"), another size in megabytes, kilobytes or bytes ("3m", "96k", "1000b").
QString sizeText(quint64 bytes)
{
    // A power of two has a single bit set, so taking one away clears it and the AND gives zero:
    // 16777216 becomes "24". Zero would pass that test too and then never match in the loop below,
    // hence the check before it; it falls through to "0m".
    if (bytes != 0 && (bytes & (bytes - 1)) == 0) {
        int exponent = 0;
        while ((quint64(1) << exponent) != bytes) {
            ++exponent;
        }
        return QString::number(exponent);
    }
    // The largest unit that divides evenly wins, so the text is exact: 3145728 gives "3m", 98304
    // is no whole number of megabytes and gives "96k".
    if (bytes % (1024 * 1024) == 0) {
        return QStringLiteral("%1m").arg(bytes / (1024 * 1024));
    }
    if (bytes % 1024 == 0) {
        return QStringLiteral("%1k").arg(bytes / 1024);
    }
    return QStringLiteral("%1b").arg(bytes);
}

// Reads four bytes from that position without checking, whatever the byte order of the machine.
// Callers make sure of the length first: both ask for position 1 of properties they know to be 5
// bytes long.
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
        // Properties of another length leave the bare name, so a damaged coder is still listed and
        // nothing is read past its bytes. The other coders with properties below do the same.
        if (properties.size() != 5) {
            return QStringLiteral("LZMA");
        }
        // One byte packs the three values as (pb * 5 + lp) * 9 + lc. The usual 93 gives lc = 93 %
        // 9 = 3, lp = 10 % 5 = 0 and pb = 93 / 45 = 2, so nothing is added after the dictionary
        // size.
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
        // The byte counts dictionary sizes in half steps, 2 or 3 times a power of two: 24 gives 2
        // << 23, shown as "24", and 9 gives 3 << 15 = 98304, shown as "96k". The shift is done in
        // 64 bits because 39 gives 3 << 30, too large for a signed 32-bit number. Missing
        // properties are treated as 40, which, like anything above it, shows the name alone.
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
        // The byte holds the distance less one, so 3 is shown as "Delta:4".
        return properties.size() == 1 ? QStringLiteral("Delta:%1").arg(quint8(properties.at(0)) + 1)
                                      : QStringLiteral("Delta");
    }
    if (id == aesId) {
        // Only the low six bits are the number shown; the two above them are flags. A byte of 0x53
        // gives 19.
        return properties.isEmpty() ? QStringLiteral("7zAES")
                                    : QStringLiteral("7zAES:%1").arg(quint8(properties.at(0)) & 0x3F);
    }
    // The ID of Copy is a single zero byte, which a plain string literal could not give: it would
    // end at the zero and make an empty ID.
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

} // namespace

// Walks the coders from last to first, since the header lists them in the reverse of the order
// shown: LZMA followed by BCJ reads "BCJ LZMA:24".
QString folderMethod(const SevenZipFolder &folder)
{
    QStringList names;
    for (auto coder = folder.coders.crbegin(); coder != folder.coders.crend(); ++coder) {
        names.append(coderName(*coder));
    }
    return names.join(QLatin1Char(' '));
}

bool isEncryption(const Coder &coder)
{
    return coder.id == aesId;
}

// A count above the number of bytes left is refused, which keeps lists sized from it no longer
// than the header itself. A refused count comes back as 0, so the caller's loops have nothing to
// do before it notices the failure.
quint64 countOf(BlockFields &fields)
{
    const quint64 count = fields.sevenZipNumber();
    if (count > quint64(fields.left())) {
        fields.fail();
        return 0;
    }
    return count;
}

// One bit for each item, the highest bit of a byte first, padded to whole bytes: 10 items take 2
// bytes, and a first byte of 0xA0 means yes, no, yes, then five times no. When the bytes are not
// there the list comes back empty, as the loop tests for failure before it touches them.
QList<bool> bitVector(BlockFields &fields, quint64 count)
{
    const QByteArray bytes = fields.bytes(qint64((count + 7) / 8));
    QList<bool> bits;
    for (quint64 i = 0; i < count && !fields.failed(); ++i) {
        bits.append(quint8(bytes.at(qsizetype(i / 8))) & (0x80 >> (i % 8)));
    }
    return bits;
}

QList<bool> definedVector(BlockFields &fields, quint64 count)
{
    // A nonzero first byte says that all are defined, and no bits follow. Nothing in the header
    // then pays for the count, which digests may pass as a sum over many folders, so it is held
    // against the bytes left before a list of that length is made.
    const bool all = fields.field<quint8>() != 0;
    if (all && count > quint64(fields.left())) {
        fields.fail();
        return {};
    }
    return all ? QList<bool>(qsizetype(count), true) : bitVector(fields, count);
}

namespace {

// The CRCs of that many things, those defined each in 4 bytes.
QList<std::optional<quint32>> digests(BlockFields &fields, quint64 count)
{
    // The result is shorter than the count when the vector could not be read; callers go by the
    // size of the list, not by the count they asked for.
    const QList<bool> defined = definedVector(fields, count);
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
        // The low four bits give the length of the ID, 0x10 says that the numbers of inputs and
        // outputs follow (one of each otherwise), and 0x20 that properties follow. The fields must
        // be read in this order.
        const quint8 flags = fields.field<quint8>();
        Coder coder;
        coder.id = fields.bytes(flags & 0x0F);
        const bool complex = flags & 0x10;
        const quint64 coderInputs = complex ? fields.sevenZipNumber() : 1;
        const quint64 coderOutputs = complex ? fields.sevenZipNumber() : 1;
        if (flags & 0x20) {
            // The size is cut to one more than the bytes left: that fits a signed number, yet
            // still asks for more than there is when the size is false.
            coder.properties = fields.bytes(qint64(qMin<quint64>(fields.sevenZipNumber(), quint64(fields.left()) + 1)));
        }
        // Each number is capped just above the limit before it is added, so a huge one cannot wrap
        // the sum back into range and still trips the test below.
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
    // With no outputs the subtraction above wraps, which is why this test comes before bindPairs
    // is used. At least one input must remain unbound, or the folder would have no packed stream.
    // BCJ2 with three LZMA has 4 + 1 + 1 + 1 = 7 inputs and 4 outputs: 3 pairs, leaving 4 packed
    // streams.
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
    // There is one pair fewer than there are outputs, so at least one stays unbound and the search
    // always finds it. That output is the folder's unpacked data; readUnpackInfo takes its size as
    // the folder's.
    folder.mainOutput = quint64(bound.indexOf(false));
    folder.packStreams = inputs - bindPairs;
    // A single packed stream has no index stored, as only one input is left for it to feed.
    if (folder.packStreams > 1) {
        for (quint64 i = 0; i < folder.packStreams; ++i) {
            fields.sevenZipNumber(); // which input the packed stream feeds
        }
    }
}

void readPackInfo(BlockFields &fields, Streams &streams)
{
    // Counted from the end of the signature header, not from the start of the file; readStreams
    // adds those bytes.
    streams.packPosition = fields.sevenZipNumber();
    const quint64 count = countOf(fields);
    streams.packSizes = QList<quint64>(qsizetype(count), 0);
    for (quint64 id = fields.sevenZipNumber(); id != End && !fields.failed(); id = fields.sevenZipNumber()) {
        if (id == Size) {
            for (quint64 &size : streams.packSizes) {
                size = fields.sevenZipNumber();
            }
        } else if (id == Crc) {
            // Read only to move past them: the CRCs of packed streams are not kept.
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
        // A size is stored for every output of every folder, the inner ones of a chain included.
        // All must be read to stay in step, though only that of the main output is kept.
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
    // The stream counts have to come before the sizes and CRCs, since both are read by
    // folder.streams.
    for (quint64 id = fields.sevenZipNumber(); id != End && !fields.failed(); id = fields.sevenZipNumber()) {
        if (id == UnpackStreamCount) {
            for (SevenZipFolder &folder : streams.folders) {
                folder.streams = countOf(fields);
            }
        } else if (id == Size) {
            // The sizes of every stream of a folder but its last, which holds the rest.
            for (SevenZipFolder &folder : streams.folders) {
                quint64 total = 0;
                for (quint64 i = 1; i < folder.streams && !fields.failed(); ++i) {
                    const quint64 size = fields.sevenZipNumber();
                    total += size;
                    // The size is also tested alone because a huge one could wrap the total to a
                    // small number.
                    if (size > folder.unpackSize || total > folder.unpackSize) {
                        fields.fail();
                    }
                    folder.streamSizes.append(size);
                }
                if (folder.streams > 0) {
                    // A folder of 100 bytes with three streams stores two sizes, say 30 and 50,
                    // and the last stream gets 20. After a failure this value may be meaningless,
                    // but readStreams then drops everything.
                    folder.streamSizes.append(folder.unpackSize - total);
                }
            }
        } else if (id == Crc) {
            // The CRCs of the streams whose folder does not give it: all but the only stream
            // of a folder with a CRC.
            quint64 count = 0;
            // This must count exactly as the loop below hands them out. With one folder of a
            // single stream and a CRC, and another of three streams, 3 are stored and not 4.
            for (const SevenZipFolder &folder : streams.folders) {
                count += (folder.streams == 1 && folder.crc) ? 0 : folder.streams;
            }
            const QList<std::optional<quint32>> crcs = digests(fields, count);
            qsizetype next = 0;
            for (SevenZipFolder &folder : streams.folders) {
                if (folder.streams == 1 && folder.crc) {
                    folder.streamCrcs = {folder.crc};
                    continue;
                }
                for (quint64 i = 0; i < folder.streams && next < crcs.size(); ++i) {
                    folder.streamCrcs.append(crcs.at(next++));
                }
            }
        } else {
            fields.fail();
        }
    }
}

// Each folder's streams, where the description gave none of their own: a folder of one stream
// holds its unpacked bytes, with the folder's CRC.
bool completeStreams(QList<SevenZipFolder> &folders)
{
    // Afterwards each folder has exactly one size and one CRC, perhaps undefined, for each of its
    // streams. readFilesInfo relies on this when it indexes both lists by stream number.
    for (SevenZipFolder &folder : folders) {
        if (qsizetype(folder.streams) != folder.streamSizes.size()) {
            if (folder.streams != 1 || !folder.streamSizes.isEmpty()) {
                return false;
            }
            folder.streamSizes = {folder.unpackSize};
        }
        if (folder.streamCrcs.isEmpty()) {
            folder.streamCrcs = folder.streams == 1 ? QList<std::optional<quint32>>{folder.crc}
                                                    : QList<std::optional<quint32>>(qsizetype(folder.streams));
        }
        if (folder.streamCrcs.size() != folder.streamSizes.size()) {
            return false;
        }
    }
    return true;
}

} // namespace

// Reads sections until the end mark, then completes the streams and assigns the packed ones to
// folders. A caller gets either a description that passed every check or nothing.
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
    if (fields.failed() || !completeStreams(streams.folders)) {
        return std::nullopt;
    }
    quint64 end = quint64(signatureHeaderBytes) + streams.packPosition;
    if (streams.packPosition > quint64(bytes.size())) {
        return std::nullopt;
    }
    qsizetype pack = 0;
    // Packed streams lie one after another in folder order, so pack runs on from folder to folder:
    // sizes 10, 20 and 30 for folders of one and two packed streams give packed sizes of 10 and
    // 50.
    for (SevenZipFolder &folder : streams.folders) {
        for (quint64 i = 0; i < folder.packStreams; ++i, ++pack) {
            if (pack >= streams.packSizes.size()) {
                return std::nullopt;
            }
            const quint64 size = streams.packSizes.at(pack);
            // Testing the size first keeps the sum from wrapping, as end is never more than the
            // archive's size plus the signature header.
            if (size > quint64(bytes.size()) || end + size > quint64(bytes.size())) {
                return std::nullopt;
            }
            folder.packedSize += size;
            end += size;
        }
    }
    return streams;
}

} // namespace SevenZip
