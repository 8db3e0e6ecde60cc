#include "media/fat/fatvolume.h"

#include "media/sectors/logicaldisk.h"
#include "platform/cp437.h"
#include "platform/medium.h"

#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

constexpr quint32 firstEndMark = 0x0FFFFFF8;
constexpr int fat12MaxClusters = 4084;
constexpr int fat16MaxClusters = 65524;
constexpr qint64 fat32MaxClusters = 0x0FFFFFF5 - 1; // cluster numbers above are marks

quint16 le16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 le32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

bool isPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

struct Parameters
{
    int bytesPerSector;
    int sectorsPerCluster;
    int reservedSectors;
    int fats;
    int rootEntries; // 0 on FAT32, whose root folder is a chain of clusters
    qint64 totalSectors;
    qint64 sectorsPerFat;
    quint32 rootCluster = 0; // FAT32 only
    int activeFat = 0;       // the copy of the FAT in use: FAT32 can name one, others use the first
};

// Checks the parameters for sense and works out where everything lies.
std::optional<FatLayout> layoutOf(const Parameters &p)
{
    const bool fat32 = p.rootEntries == 0;
    const bool sane =
        (p.bytesPerSector == 512 || p.bytesPerSector == 1024 || p.bytesPerSector == 2048 || p.bytesPerSector == 4096) &&
        isPowerOfTwo(p.sectorsPerCluster) && p.sectorsPerCluster * p.bytesPerSector <= 65536 &&
        p.reservedSectors >= 1 && (p.fats == 1 || p.fats == 2) && p.activeFat < p.fats && p.sectorsPerFat >= 1 &&
        (!fat32 || p.rootCluster >= 2);
    if (!sane) {
        return std::nullopt;
    }
    const qint64 rootSectors = (p.rootEntries * 32 + p.bytesPerSector - 1) / p.bytesPerSector;
    const qint64 dataSector = p.reservedSectors + p.fats * p.sectorsPerFat + rootSectors;
    if (p.totalSectors <= dataSector) {
        return std::nullopt;
    }
    const qint64 clusters = (p.totalSectors - dataSector) / p.sectorsPerCluster;
    if (clusters < 1 || clusters > (fat32 ? fat32MaxClusters : fat16MaxClusters)) {
        return std::nullopt;
    }
    FatLayout layout;
    layout.clusterBytes = qint64(p.sectorsPerCluster) * p.bytesPerSector;
    layout.fatOffset = (p.reservedSectors + p.activeFat * p.sectorsPerFat) * p.bytesPerSector;
    layout.rootOffset = (p.reservedSectors + p.fats * p.sectorsPerFat) * p.bytesPerSector;
    layout.rootEntries = p.rootEntries;
    layout.rootCluster = p.rootCluster;
    layout.dataOffset = dataSector * p.bytesPerSector;
    layout.clusterCount = int(clusters);
    // FAT32 is told by its parameter block, which has no root area; between FAT12 and FAT16 the
    // count of clusters alone decides.
    layout.fatBits = fat32 ? 32 : clusters > fat12MaxClusters ? 16 : 12;
    layout.fatBytes = layout.fatBits == 12 ? ((clusters + 2) * 3 + 1) / 2 : (clusters + 2) * layout.fatBits / 8;
    layout.capacity = p.totalSectors * p.bytesPerSector;
    if (layout.fatBytes > p.sectorsPerFat * p.bytesPerSector || (fat32 && p.rootCluster >= clusters + 2)) {
        return std::nullopt;
    }
    return layout;
}

std::optional<FatLayout> layoutFromParameterBlock(QByteArrayView boot)
{
    const uchar media = uchar(boot[21]);
    if (media != 0xF0 && media < 0xF8) {
        return std::nullopt;
    }
    const quint16 smallTotal = le16(boot, 19);
    Parameters p{le16(boot, 11),  uchar(boot[13]), le16(boot, 14),
                 uchar(boot[16]), le16(boot, 17),  smallTotal != 0 ? smallTotal : le32(boot, 32),
                 le16(boot, 22)};
    if (p.sectorsPerFat == 0 && p.rootEntries == 0) {
        // FAT32's longer block: the size of a FAT, flags (bit 7: one copy in use, named by bits
        // 0 to 3) and the root folder's first cluster.
        const quint16 flags = le16(boot, 40);
        p.sectorsPerFat = le32(boot, 36);
        p.activeFat = flags & 0x80 ? flags & 0x0F : 0;
        p.rootCluster = le32(boot, 44) & 0x0FFFFFFF;
    } else if (p.rootEntries == 0) {
        return std::nullopt;
    }
    std::optional<FatLayout> layout = layoutOf(p);
    if (layout) {
        layout->parameterBlock = true;
    }
    return layout;
}

// DOS 1.x wrote no parameter block: the diskette's size and the media byte at the start of its
// FAT tell its layout.
std::optional<FatLayout> layoutOfDos1Diskette(QByteArrayView head, qint64 imageSize)
{
    struct Standard
    {
        qint64 size;
        uchar media;
        int sectorsPerCluster;
        int rootEntries;
        int sectorsPerFat;
    };
    static constexpr std::array standards{Standard{163840, 0xFE, 1, 64, 1}, Standard{184320, 0xFC, 1, 64, 2},
                                          Standard{327680, 0xFF, 2, 112, 1}, Standard{368640, 0xFD, 2, 112, 2}};
    if (head.size() < 515 || uchar(head[513]) != 0xFF || uchar(head[514]) != 0xFF) {
        return std::nullopt;
    }
    for (const Standard &s : standards) {
        if (s.size == imageSize && s.media == uchar(head[512])) {
            return layoutOf({512, s.sectorsPerCluster, 1, 2, s.rootEntries, imageSize / 512, s.sectorsPerFat});
        }
    }
    return std::nullopt;
}

bool holds(QByteArrayView head, qsizetype at, QByteArrayView signature)
{
    return head.size() >= at + signature.size() && head.sliced(at, signature.size()) == signature;
}

// An MBR: the boot signature and four partition slots, each unused or marked active or not,
// at least one of them used.
bool isPartitionTable(QByteArrayView head)
{
    if (!holds(head, 510, "\x55\xAA")) {
        return false;
    }
    bool used = false;
    for (qsizetype slot = 446; slot < 510; slot += 16) {
        const uchar status = uchar(head[slot]);
        if (status != 0x00 && status != 0x80) {
            return false;
        }
        used = used || head[slot + 4] != 0;
    }
    return used;
}

} // namespace

QString fatLabel(const QString &stored)
{
    qsizetype length = stored.size();
    while (length > 0 && stored[length - 1] == u' ') {
        --length;
    }
    const QString label = stored.first(length);
    return label == QLatin1String("NO NAME") ? QString() : label;
}

VolumeIdentity bootSectorIdentity(QByteArrayView boot, const FatLayout &layout)
{
    // 0x29 marks the whole extended block; 0x28, written by older systems, the serial alone.
    const qsizetype block = layout.fatBits == 32 ? 0x42 : 0x26;
    if (!layout.parameterBlock || boot.size() < block + 16) {
        return {};
    }
    const uchar signature = uchar(boot[block]);
    if (signature != 0x28 && signature != 0x29) {
        return {};
    }
    VolumeIdentity identity;
    const quint32 serial = le32(boot, block + 1);
    if (serial != 0) {
        identity.serial = QStringLiteral("%1-%2")
                              .arg(serial >> 16, 4, 16, QLatin1Char('0'))
                              .arg(serial & 0xFFFF, 4, 16, QLatin1Char('0'))
                              .toUpper();
    }
    if (signature == 0x29) {
        identity.label = fatLabel(decodeCp437(boot.sliced(block + 5, 11)));
    }
    return identity;
}

QString unreadVolumeKind(QByteArrayView head)
{
    if (head.size() < 512) {
        return {}; // less than a sector is no volume of any kind
    }
    if (holds(head, 3, "EXFAT   ")) {
        return QStringLiteral("an exFAT volume");
    }
    if (holds(head, 3, "NTFS    ")) {
        return QStringLiteral("an NTFS volume");
    }
    if (holds(head, 82, "FAT32   ")) {
        return QStringLiteral("a FAT32 volume with a damaged boot sector");
    }
    if (holds(head, 54, "FAT12   ") || holds(head, 54, "FAT16   ") || holds(head, 54, "FAT     ")) {
        return QStringLiteral("a FAT volume with a damaged boot sector");
    }
    if (holds(head, 1080, "\x53\xEF")) {
        return QStringLiteral("an ext2, ext3 or ext4 volume");
    }
    if (isPartitionTable(head)) {
        return QStringLiteral("a partitioned hard disk");
    }
    return {};
}

std::optional<FatLayout> readFatLayout(QByteArrayView head, qint64 imageSize)
{
    if (head.size() < 512) {
        return std::nullopt;
    }
    if (auto layout = layoutFromParameterBlock(head)) {
        return layout;
    }
    return layoutOfDos1Diskette(head, imageSize);
}

QByteArray readFatHead(LogicalDisk &disk)
{
    // As far as the dump holds it: the boot sector has to be there, what follows only names
    // other kinds of volume.
    qint64 headBytes = std::min<qint64>(fatHeadBytes, disk.size());
    while (headBytes > 512 && !disk.readable(0, headBytes)) {
        headBytes -= 512;
    }
    QByteArray head(headBytes, Qt::Uninitialized);
    if (!disk.read(0, head.data(), head.size())) {
        throw MediumError(QStringLiteral("Cannot read the boot sector of %1: %2").arg(disk.name(), disk.errorString()));
    }
    return head;
}

FatVolume::FatVolume(std::shared_ptr<LogicalDisk> disk)
    : m_disk(std::move(disk))
    , m_imageSize(m_disk->size())
{
    const QString &name = m_disk->name();
    const QByteArray head = readFatHead(*m_disk);
    const std::optional<FatLayout> layout = readFatLayout(head, m_imageSize);
    if (!layout) {
        const QString kind = unreadVolumeKind(head);
        if (!kind.isEmpty()) {
            throw MediumError(QStringLiteral("%1 holds %2, which Voldex does not read.").arg(name, kind));
        }
        throw MediumError(QStringLiteral("%1 is not a FAT disk image.").arg(name));
    }
    m_layout = *layout;
    m_bootIdentity = bootSectorIdentity(head, m_layout);
    if (m_imageSize < m_layout.dataOffset) {
        throw MediumError(
            QStringLiteral("%1 is cut short: its file allocation table or root folder is missing.").arg(name));
    }
    QByteArray fat(m_layout.fatBytes, Qt::Uninitialized);
    if (!read(m_layout.fatOffset, fat.data(), fat.size())) {
        throw MediumError(
            QStringLiteral("Cannot read the file allocation table of %1: %2").arg(name, m_disk->errorString()));
    }
    m_fat.resize(m_layout.clusterCount + 2);
    for (qsizetype cluster = 2; cluster < qsizetype(m_fat.size()); ++cluster) {
        quint32 value = 0;
        switch (m_layout.fatBits) {
        case 32:
            value = le32(fat, cluster * 4) & 0x0FFFFFFF; // the top four bits are reserved
            break;
        case 16:
            value = le16(fat, cluster * 2);
            value = value >= 0xFFF0 ? value | 0x0FFF0000 : value;
            break;
        default: {
            // Two entries share three bytes: the even one takes the low twelve bits.
            const quint16 pair = le16(fat, cluster + cluster / 2);
            value = cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
            value = value >= 0xFF0 ? value | 0x0FFFF000 : value;
            break;
        }
        }
        m_fat[cluster] = value;
    }
}

qint64 FatVolume::freeClusters() const
{
    return std::count(m_fat.begin() + 2, m_fat.end(), 0);
}

std::optional<QList<quint32>> FatVolume::chain(quint32 first, qsizetype limit) const
{
    QList<quint32> clusters;
    quint32 cluster = first;
    // No chain without a loop is longer than the volume's clusters.
    limit = std::min<qsizetype>(limit, m_layout.clusterCount + 1);
    while (clusters.size() < limit) {
        if (cluster < 2 || cluster >= m_fat.size() || clusterOffset(cluster) + m_layout.clusterBytes > m_imageSize) {
            return std::nullopt;
        }
        clusters.append(cluster);
        if (m_fat[cluster] >= firstEndMark) {
            break;
        }
        cluster = m_fat[cluster];
    }
    // A chain that passes a cluster twice loops. Sorting a copy finds that in the chain's own
    // length, where a mark per cluster of the volume would cost a FAT32 volume's millions each time.
    QList<quint32> sorted = clusters;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.cbegin(), sorted.cend()) != sorted.cend()) {
        return std::nullopt;
    }
    return clusters;
}

const QString &FatVolume::name() const
{
    return m_disk->name();
}

bool FatVolume::read(qint64 offset, char *data, qint64 length)
{
    return m_disk->read(offset, data, length);
}

int FatVolume::badSectors(const QList<quint32> &clusters) const
{
    int bad = 0;
    if (m_disk->hasBadSectors()) {
        for (const quint32 cluster : clusters) {
            bad += m_disk->badSectors(clusterOffset(cluster), m_layout.clusterBytes);
        }
    }
    return bad;
}
