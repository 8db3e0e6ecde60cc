#include "media/hfs/hfsvolume.h"

#include "media/hfs/macroman.h"

#include <QSet>
#include <QtEndian>

namespace {

constexpr qsizetype nodeBytes = 512; // the node size of every HFS B-tree

quint16 be16(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint16>(bytes.data() + at);
}

quint32 be32(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

HfsExtents extentsAt(QByteArrayView bytes, qsizetype at)
{
    HfsExtents extents;
    for (qsizetype i = 0; i < 3; ++i) {
        extents[std::size_t(i)] = {be16(bytes, at + i * 4), be16(bytes, at + i * 4 + 2)};
    }
    return extents;
}

// A Pascal string: a length byte, then up to `most` characters.
std::optional<QString> pascalName(QByteArrayView bytes, qsizetype at, qsizetype most)
{
    const qsizetype length = uchar(bytes[at]);
    if (length > most || at + 1 + length > bytes.size()) {
        return std::nullopt;
    }
    return decodeMacRoman(bytes.sliced(at + 1, length));
}

// A leaf's record: the key (its length, a reserved byte, the parent's ID and the name), then,
// at the next even offset, the data, whose first byte is its kind.
enum RecordKind : uchar { FolderRecord = 1, FileRecord = 2 };
constexpr qsizetype folderDataBytes = 70;
constexpr qsizetype fileDataBytes = 102;

std::optional<HfsRecord> leafRecord(QByteArrayView record)
{
    const qsizetype keyBytes = uchar(record[0]);
    if (keyBytes < 6 || keyBytes + 1 > record.size()) {
        return std::nullopt;
    }
    HfsRecord entry;
    entry.parent = be32(record, 2);
    const std::optional<QString> name = pascalName(record.first(keyBytes + 1), 6, 31);
    if (!name) {
        return std::nullopt;
    }
    entry.name = *name;
    const qsizetype at = (keyBytes + 2) & ~qsizetype(1);
    const QByteArrayView data = record.sliced(std::min(at, record.size()));
    if (data.size() >= folderDataBytes && data[0] == char(FolderRecord)) {
        entry.folder = true;
        entry.id = be32(data, 6);
        entry.modified = macTime(be32(data, 14));
        return entry;
    }
    if (data.size() >= fileDataBytes && data[0] == char(FileRecord)) {
        entry.dataBytes = be32(data, 26);
        entry.resourceBytes = be32(data, 36);
        entry.modified = macTime(be32(data, 48));
        entry.dataExtents = extentsAt(data, 74);
        return entry;
    }
    return HfsRecord{}; // a thread record, or one of a kind not listed: no name to show
}

} // namespace

std::optional<HfsVolume> readHfsVolume(QByteArrayView mdb, qint64 imageSize)
{
    if (mdb.size() < hfsMdbBytes || be16(mdb, 0) != 0x4244 || isHfsPlus(mdb)) {
        return std::nullopt;
    }
    HfsVolume volume;
    volume.blockBytes = be32(mdb, 0x14);
    volume.firstBlock = qint64(be16(mdb, 0x1C)) * 512;
    volume.blocks = be16(mdb, 0x12);
    volume.freeBlocks = std::min<int>(be16(mdb, 0x22), volume.blocks);
    const std::optional<QString> name = pascalName(mdb, 0x24, 27);
    if (volume.blockBytes < 512 || volume.blockBytes % 512 != 0 || !name || name->isEmpty() ||
        volume.firstBlock + volume.blockBytes > imageSize) {
        return std::nullopt;
    }
    volume.name = *name;
    volume.created = be32(mdb, 0x02);
    volume.catalogBytes = be32(mdb, 0x92);
    volume.catalogExtents = extentsAt(mdb, 0x96);
    return volume;
}

bool isHfsPlus(QByteArrayView mdb)
{
    // An HFS Plus header says "H+" (or "HX") itself; a wrapper is an HFS volume that names the
    // embedded one at 0x7C.
    if (mdb.size() < hfsMdbBytes) {
        return false;
    }
    const quint16 signature = be16(mdb, 0);
    return signature == 0x482B || signature == 0x4858 || (signature == 0x4244 && be16(mdb, 0x7C) == 0x482B);
}

QDateTime macTime(quint32 seconds)
{
    if (seconds == 0) {
        return {};
    }
    // The clock counts local time: its fields are taken as they are, without a time zone.
    const QDateTime counted = QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC).addSecs(seconds);
    return QDateTime(counted.date(), counted.time());
}

QByteArray readHfsFork(ImageBytes &image, const HfsVolume &volume, const HfsExtents &extents, qint64 length,
                       const std::function<MediumError(const QString &)> &damaged)
{
    if (length > qint64(volume.blocks) * volume.blockBytes) {
        throw damaged(QStringLiteral("it is larger than the volume"));
    }
    QByteArray bytes;
    bytes.reserve(length);
    for (const HfsExtent &extent : extents) {
        if (bytes.size() == length) {
            break;
        }
        if (int(extent.start) + extent.count > volume.blocks) {
            throw damaged(QStringLiteral("its blocks lie outside the volume"));
        }
        const qint64 take = std::min(length - bytes.size(), qint64(extent.count) * volume.blockBytes);
        const qsizetype at = bytes.size();
        bytes.resize(at + take);
        if (!image.read(volume.firstBlock + qint64(extent.start) * volume.blockBytes, bytes.data() + at, take)) {
            throw damaged(QStringLiteral("its blocks lie beyond the image's end"));
        }
    }
    if (bytes.size() < length) {
        throw damaged(QStringLiteral("it goes on in the extents overflow file, which Voldex does not read"));
    }
    return bytes;
}

QList<HfsRecord> readHfsCatalog(const QByteArray &catalog, const std::function<MediumError(const QString &)> &damaged)
{
    const qsizetype nodes = catalog.size() / nodeBytes;
    const auto node = [&](quint32 index) { return QByteArrayView(catalog).sliced(index * nodeBytes, nodeBytes); };
    // The header node: its kind (1), then the header record with the first leaf's number.
    if (nodes == 0 || node(0)[8] != 1 || be16(node(0), 32) != nodeBytes) {
        throw damaged(QStringLiteral("its catalog's header node is damaged"));
    }
    QList<HfsRecord> records;
    QSet<quint32> visited;
    for (quint32 index = be32(node(0), 24); index != 0;) {
        if (index >= quint32(nodes) || visited.contains(index)) {
            throw damaged(index >= quint32(nodes) ? QStringLiteral("a catalog node lies outside the catalog")
                                                  : QStringLiteral("the catalog's chain of leaves loops"));
        }
        visited.insert(index);
        const QByteArrayView leaf = node(index);
        const int count = be16(leaf, 10);
        // The records' offsets are stored from the node's end backwards, one more than there are
        // records: the last tells where the free space begins.
        const qsizetype table = nodeBytes - 2 * (count + 1);
        if (leaf[8] != char(0xFF) || table < 14) {
            throw damaged(QStringLiteral("catalog node %1 is no leaf").arg(index));
        }
        for (int i = 0; i < count; ++i) {
            const qsizetype begin = be16(leaf, nodeBytes - 2 * (i + 1));
            const qsizetype end = be16(leaf, nodeBytes - 2 * (i + 2));
            if (begin < 14 || end <= begin || end > table) {
                throw damaged(QStringLiteral("catalog node %1 is damaged").arg(index));
            }
            const std::optional<HfsRecord> record = leafRecord(leaf.sliced(begin, end - begin));
            if (!record) {
                throw damaged(QStringLiteral("catalog node %1 is damaged").arg(index));
            }
            if (!record->name.isEmpty()) {
                records.append(*record);
            }
        }
        index = be32(leaf, 0);
    }
    return records;
}
