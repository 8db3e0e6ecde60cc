#include "archives/centraldirectory.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

namespace {

constexpr qint64 endRecordSize = 22;
constexpr qint64 longestComment = 0xFFFF;
constexpr qint64 zip64LocatorSize = 20;
constexpr qint64 zip64EndRecordSize = 56;
constexpr qint64 fileHeaderSize = 46;

// Little-endian fields of a block read from the archive; reading past its end gives nothing.
class Block
{
public:
    explicit Block(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {}

    qint64 size() const { return m_bytes.size(); }
    bool hasSignature(qint64 at, const char *signature) const
    {
        return at >= 0 && at + 4 <= size() && m_bytes.mid(at, 4) == QByteArray::fromRawData(signature, 4);
    }
    template <typename Field>
    Field field(qint64 at) const
    {
        return qFromLittleEndian<Field>(m_bytes.constData() + at);
    }

private:
    QByteArray m_bytes;
};

std::optional<Block> readAt(QIODevice &archive, qint64 offset, qint64 length)
{
    if (offset < 0 || length < 0 || offset > archive.size() || length > archive.size() - offset ||
        !archive.seek(offset)) {
        return std::nullopt;
    }
    QByteArray bytes = archive.read(length);
    if (bytes.size() != length) {
        return std::nullopt;
    }
    return Block(std::move(bytes));
}

struct Directory
{
    qint64 entries;
    qint64 size;
    qint64 offset;
    qint64 end; // where the records after the directory start
};

// The directory an end record at position names, through the ZIP64 records when it says so.
std::optional<Directory> directoryOf(QIODevice &archive, const Block &tail, qint64 tailStart, qint64 at)
{
    Directory directory{tail.field<quint16>(at + 10), tail.field<quint32>(at + 12), tail.field<quint32>(at + 16),
                        tailStart + at};
    if (directory.entries != 0xFFFF && directory.size != 0xFFFFFFFF && directory.offset != 0xFFFFFFFF) {
        return directory;
    }
    const std::optional<Block> locator = readAt(archive, directory.end - zip64LocatorSize, zip64LocatorSize);
    if (!locator || !locator->hasSignature(0, "PK\x06\x07")) {
        return std::nullopt;
    }
    const auto recordAt = qint64(locator->field<quint64>(8));
    const std::optional<Block> record = readAt(archive, recordAt, zip64EndRecordSize);
    if (!record || !record->hasSignature(0, "PK\x06\x06")) {
        return std::nullopt;
    }
    return Directory{qint64(record->field<quint64>(32)), qint64(record->field<quint64>(40)),
                     qint64(record->field<quint64>(48)), recordAt};
}

std::optional<QList<DosStamp>> stampsIn(QIODevice &archive, const Directory &directory, qint64 count)
{
    if (directory.entries != count || directory.offset < 0 || directory.size < 0 || directory.offset > directory.end ||
        directory.size > directory.end - directory.offset) {
        return std::nullopt;
    }
    const std::optional<Block> headers = readAt(archive, directory.offset, directory.size);
    if (!headers) {
        return std::nullopt;
    }
    QList<DosStamp> stamps;
    qint64 at = 0;
    for (qint64 i = 0; i < count; ++i) {
        if (at + fileHeaderSize > headers->size() || !headers->hasSignature(at, "PK\x01\x02")) {
            return std::nullopt;
        }
        stamps.append({headers->field<quint16>(at + 14), headers->field<quint16>(at + 12)});
        at += fileHeaderSize + headers->field<quint16>(at + 28) + headers->field<quint16>(at + 30) +
              headers->field<quint16>(at + 32);
    }
    return stamps;
}

// The last bytes of the archive, where the end record lies, and their offset.
struct Tail
{
    Block block;
    qint64 start;
};

std::optional<Tail> tailOf(QIODevice &archive)
{
    const qint64 length = qMin(archive.size(), endRecordSize + longestComment);
    const qint64 start = archive.size() - length;
    if (std::optional<Block> block = readAt(archive, start, length)) {
        return Tail{std::move(*block), start};
    }
    return std::nullopt;
}

// Where the tail holds the end record's signature, the last first: a comment may hold it too.
QList<qint64> endRecordsIn(const Tail &tail)
{
    QList<qint64> positions;
    for (qint64 at = tail.block.size() - endRecordSize; at >= 0; --at) {
        if (tail.block.hasSignature(at, "PK\x05\x06")) {
            positions.append(at);
        }
    }
    return positions;
}

} // namespace

std::optional<QList<DosStamp>> centralDirectoryStamps(QIODevice &archive, qint64 count)
{
    const std::optional<Tail> tail = tailOf(archive);
    if (!tail) {
        return std::nullopt;
    }
    // The end record is the last one that leads to a whole directory.
    for (const qint64 at : endRecordsIn(*tail)) {
        if (const std::optional<Directory> directory = directoryOf(archive, tail->block, tail->start, at)) {
            if (std::optional<QList<DosStamp>> stamps = stampsIn(archive, *directory, count)) {
                return stamps;
            }
        }
    }
    return std::nullopt;
}

bool holdsEndRecord(QIODevice &archive)
{
    const std::optional<Tail> tail = tailOf(archive);
    return tail && !endRecordsIn(*tail).isEmpty();
}
