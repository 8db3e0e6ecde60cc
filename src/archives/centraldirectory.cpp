#include "archives/centraldirectory.h"

#include "archives/archivebytes.h"
#include "platform/cp437.h"

#include <QByteArray>
#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr qint64 endRecordSize = 22;
constexpr qint64 longestComment = 0xFFFF;
constexpr qint64 zip64LocatorSize = 20;
constexpr qint64 zip64EndRecordSize = 56;
constexpr qint64 fileHeaderSize = 46;
constexpr quint16 utf8NameFlag = 1 << 11;
constexpr quint16 zip64ExtraId = 0x0001;
constexpr quint16 unicodePathExtraId = 0x7075;
// WinZip's AES encryption: its version 2 (AE-2) leaves the CRC field 0, the data's own
// authentication code standing in for it.
constexpr quint16 aesExtraId = 0x9901;
constexpr quint16 aesWithoutCrc = 2;
constexpr quint32 saturated32 = 0xFFFFFFFF;

// A directory as an end record (or the ZIP64 end record) gives it.
struct Directory
{
    quint64 entries;
    quint64 size;
    quint64 offset; // from the start of the archive, which may follow other bytes
    qint64 end;     // where the record that names the directory lies; the directory ends there
    quint32 disk;   // the diskette the record is on, from 0: above 0 in a spanned archive
};

Directory endRecordAt(const Block &tail, qint64 tailStart, qint64 at)
{
    return {tail.field<quint16>(at + 10), tail.field<quint32>(at + 12), tail.field<quint32>(at + 16), tailStart + at,
            tail.field<quint16>(at + 4)};
}

// The directory the ZIP64 end record before the end record names. The record lies right before
// its locator, where the archive follows other bytes too, or where the locator says. A locator's
// signature can also be part of the last entry's name: without a record it is no locator.
std::optional<Directory> zip64EndRecordBefore(ArchiveBytes &archive, const Directory &endRecord)
{
    const qint64 locatorAt = endRecord.end - zip64LocatorSize;
    const std::optional<Block> locator =
        locatorAt < 0 ? std::nullopt : archive.read(quint64(locatorAt), zip64LocatorSize);
    if (!locator || !locator->hasSignature(0, "PK\x06\x07")) {
        return std::nullopt;
    }
    for (const quint64 recordAt : {quint64(locatorAt - zip64EndRecordSize), locator->field<quint64>(8)}) {
        const std::optional<Block> record = archive.read(recordAt, zip64EndRecordSize);
        if (record && record->hasSignature(0, "PK\x06\x06") && qint64(recordAt) + zip64EndRecordSize <= locatorAt) {
            return Directory{record->field<quint64>(32), record->field<quint64>(40), record->field<quint64>(48),
                             qint64(recordAt), record->field<quint32>(16)};
        }
    }
    return std::nullopt;
}

std::optional<QString> validUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// The extra fields of a header by their IDs; nothing when a field runs past the end (up to three
// bytes of padding after the last field are let be, as some tools write them).
std::optional<QList<std::pair<quint16, QByteArray>>> extraFields(const QByteArray &extra)
{
    QList<std::pair<quint16, QByteArray>> fields;
    const Block block(extra);
    qint64 at = 0;
    while (at + 4 <= block.size()) {
        const quint16 length = block.field<quint16>(at + 2);
        if (at + 4 + length > block.size()) {
            return std::nullopt;
        }
        fields.append({block.field<quint16>(at), block.bytes(at + 4, length)});
        at += 4 + length;
    }
    return fields;
}

// The entry of one file header, its sizes and name completed from its extra fields; nothing when
// those are damaged.
std::optional<ZipDirEntry> entryOf(const Block &headers, qint64 at)
{
    const quint16 nameLength = headers.field<quint16>(at + 28);
    const QByteArray storedName = headers.bytes(at + fileHeaderSize, nameLength);
    const std::optional<QList<std::pair<quint16, QByteArray>>> extras =
        extraFields(headers.bytes(at + fileHeaderSize + nameLength, headers.field<quint16>(at + 30)));
    if (!extras) {
        return std::nullopt;
    }
    const quint16 flags = headers.field<quint16>(at + 8);
    quint64 uncompressed = headers.field<quint32>(at + 24);
    quint64 compressed = headers.field<quint32>(at + 20);
    QString name = nameText(storedName, flags & utf8NameFlag);
    std::optional<quint32> crc = headers.field<quint32>(at + 16);
    for (const auto &[id, data] : *extras) {
        const Block field(data);
        if (id == zip64ExtraId) {
            // The 64-bit sizes, in this order, of the fields the header saturates.
            qint64 next = 0;
            for (quint64 *size : {&uncompressed, &compressed}) {
                if (*size == saturated32) {
                    if (next + 8 > field.size()) {
                        return std::nullopt;
                    }
                    *size = field.field<quint64>(next);
                    next += 8;
                }
            }
        } else if (id == unicodePathExtraId && field.size() >= 5 && field.field<quint8>(0) == 1 &&
                   field.field<quint32>(1) == crc32Of(storedName)) {
            // The name in UTF-8, when it was written for this very stored name.
            if (std::optional<QString> unicode = validUtf8(data.mid(5))) {
                name = unicode->replace(QChar(0), nulSymbol);
            }
        } else if (id == aesExtraId && field.size() >= 2 && field.field<quint16>(0) == aesWithoutCrc) {
            crc.reset();
        }
    }
    constexpr auto largest = quint64(std::numeric_limits<qint64>::max());
    if (uncompressed > largest || compressed > largest) {
        return std::nullopt;
    }
    ZipDirEntry entry;
    entry.name = name;
    entry.compressedSize = qint64(compressed);
    entry.uncompressedSize = qint64(uncompressed);
    entry.method = headers.field<quint16>(at + 10);
    entry.dosTime = headers.field<quint16>(at + 12);
    entry.dosDate = headers.field<quint16>(at + 14);
    entry.crc = crc;
    return entry;
}

// The entries of the directory when it lies at offset from base and its headers fill it exactly.
// An entry's compressed data lies before the directory, on one diskette, so no larger size is
// possible there; on the last diskette of a spanned archive the data lie on the others.
std::optional<QList<ZipDirEntry>> entriesAt(ArchiveBytes &archive, const Directory &directory, quint64 base)
{
    if (directory.entries > directory.size / fileHeaderSize || directory.offset > quint64(archive.size()) - base) {
        return std::nullopt;
    }
    const std::optional<Block> headers = archive.read(base + directory.offset, directory.size);
    if (!headers) {
        return std::nullopt;
    }
    QList<ZipDirEntry> entries;
    entries.reserve(qsizetype(directory.entries));
    qint64 at = 0;
    for (quint64 i = 0; i < directory.entries; ++i) {
        if (at + fileHeaderSize > headers->size() || !headers->hasSignature(at, "PK\x01\x02")) {
            return std::nullopt;
        }
        const qint64 next = at + fileHeaderSize + headers->field<quint16>(at + 28) + headers->field<quint16>(at + 30) +
                            headers->field<quint16>(at + 32);
        if (next > headers->size()) {
            return std::nullopt;
        }
        std::optional<ZipDirEntry> entry = entryOf(*headers, at);
        if (!entry || (directory.disk == 0 && quint64(entry->compressedSize) > directory.offset)) {
            return std::nullopt;
        }
        entries.append(std::move(*entry));
        at = next;
    }
    if (at != headers->size()) {
        return std::nullopt;
    }
    return entries;
}

// The entries the directory lists. The archive starts where the directory, ending at the record
// that names it, must then begin by its offset; other readers find it so behind other bytes. An
// archive with bytes between its directory and the record is read at its offsets as recorded.
std::optional<QList<ZipDirEntry>> entriesOf(ArchiveBytes &archive, const Directory &directory)
{
    const auto end = quint64(directory.end);
    QList<quint64> bases;
    if (directory.size <= end && directory.offset <= end - directory.size) {
        bases.append(end - directory.size - directory.offset);
    }
    if (!bases.contains(0)) {
        bases.append(0);
    }
    for (const quint64 base : bases) {
        if (std::optional<QList<ZipDirEntry>> entries = entriesAt(archive, directory, base)) {
            return entries;
        }
    }
    return std::nullopt;
}

ArchiveListing listed(QList<ZipDirEntry> entries, const Directory &directory)
{
    ArchiveListing read;
    read.result = ZipDir::Read;
    read.entries = std::move(entries);
    read.spannedPart = directory.disk == 0 ? 0 : int(qMin<quint32>(directory.disk, 0xFFFF)) + 1;
    return read;
}

ArchiveListing readFrom(ArchiveBytes &archive)
{
    const qint64 tailLength = qMin(archive.size(), endRecordSize + longestComment);
    const qint64 tailStart = archive.size() - tailLength;
    const std::optional<Block> tail = archive.read(quint64(tailStart), quint64(tailLength));
    if (!tail) {
        return {};
    }
    // The end record is the last one that leads to a whole directory: a comment may hold the
    // signature too. Its ZIP64 records come first when they are there.
    bool endRecordSeen = false;
    for (qint64 at = tail->size() - endRecordSize; at >= 0; --at) {
        if (!tail->hasSignature(at, "PK\x05\x06")) {
            continue;
        }
        endRecordSeen = true;
        const Directory endRecord = endRecordAt(*tail, tailStart, at);
        if (const std::optional<Directory> zip64 = zip64EndRecordBefore(archive, endRecord)) {
            if (std::optional<QList<ZipDirEntry>> entries = entriesOf(archive, *zip64)) {
                return listed(std::move(*entries), *zip64);
            }
        }
        if (std::optional<QList<ZipDirEntry>> entries = entriesOf(archive, endRecord)) {
            return listed(std::move(*entries), endRecord);
        }
    }
    ArchiveListing found;
    if (endRecordSeen) {
        found.result = ZipDir::Corrupt;
    } else if (const std::optional<Block> start = archive.read(0, 4); start && start->hasSignature(0, "PK\x07\x08")) {
        // The mark a spanned archive's first diskette starts with; its directory is on the last.
        found.result = ZipDir::SpannedPart;
        found.spannedPart = 1;
    }
    return found;
}

} // namespace

// A stored name as text. A name flagged as UTF-8 is UTF-8; another is too when it holds no
// control code and is valid UTF-8 (tools wrote UTF-8 long before the flag), and code page 437
// otherwise, whose glyphs stand in for control codes. A NUL is shown, never a blank or the end.
QString nameText(const QByteArray &stored, bool flaggedUtf8)
{
    const bool control = std::any_of(stored.cbegin(), stored.cend(), [](char byte) {
        return quint8(byte) < 0x20 && byte != '\r' && byte != '\n' && byte != '\t';
    });
    if (flaggedUtf8 || !control) {
        if (std::optional<QString> text = validUtf8(stored)) {
            return text->replace(QChar(0), nulSymbol);
        }
        if (flaggedUtf8) {
            return QString::fromUtf8(stored).replace(QChar(0), nulSymbol);
        }
    }
    return decodeCp437(stored, nulSymbol);
}

QString unicodeNameText(const QString &name)
{
    QString text = name;
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            c = decodeCp437(QByteArray(1, char(c.unicode())), nulSymbol).at(0);
        }
    }
    return text;
}

ArchiveListing readCentralDirectory(QIODevice &archive)
{
    ArchiveBytes bytes(archive);
    try {
        return readFrom(bytes);
    } catch (const DeviceFailed &) {
        ArchiveListing failed;
        failed.result = ZipDir::DriveNotReady;
        return failed;
    }
}
