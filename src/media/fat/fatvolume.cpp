#include "media/fat/fatvolume.h"

#include "platform/medium.h"

#include <QtEndian>

#include <array>

namespace {

constexpr quint16 firstEndMark = 0xFFF8;
constexpr int fat16MaxClusters = 65524; // one more and the volume is FAT32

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
    int rootEntries;
    qint64 totalSectors;
    int sectorsPerFat;
};

// Checks the parameters for sense and works out where everything lies.
std::optional<FatLayout> layoutOf(const Parameters &p)
{
    const bool sane =
        (p.bytesPerSector == 512 || p.bytesPerSector == 1024 || p.bytesPerSector == 2048 || p.bytesPerSector == 4096) &&
        isPowerOfTwo(p.sectorsPerCluster) && p.sectorsPerCluster * p.bytesPerSector <= 65536 &&
        p.reservedSectors >= 1 && (p.fats == 1 || p.fats == 2) && p.rootEntries >= 1 && p.sectorsPerFat >= 1;
    if (!sane) {
        return std::nullopt;
    }
    const qint64 rootSectors = (p.rootEntries * 32 + p.bytesPerSector - 1) / p.bytesPerSector;
    const qint64 dataSector = p.reservedSectors + qint64(p.fats) * p.sectorsPerFat + rootSectors;
    if (p.totalSectors <= dataSector) {
        return std::nullopt;
    }
    const qint64 clusters = (p.totalSectors - dataSector) / p.sectorsPerCluster;
    if (clusters < 1 || clusters > fat16MaxClusters) {
        return std::nullopt;
    }
    FatLayout layout;
    layout.clusterBytes = qint64(p.sectorsPerCluster) * p.bytesPerSector;
    layout.fatOffset = qint64(p.reservedSectors) * p.bytesPerSector;
    layout.rootOffset = layout.fatOffset + qint64(p.fats) * p.sectorsPerFat * p.bytesPerSector;
    layout.rootEntries = p.rootEntries;
    layout.dataOffset = dataSector * p.bytesPerSector;
    layout.clusterCount = int(clusters);
    // The count of clusters alone decides between FAT12 and FAT16.
    layout.fat16 = clusters >= 4085;
    layout.fatBytes = layout.fat16 ? (clusters + 2) * 2 : ((clusters + 2) * 3 + 1) / 2;
    layout.capacity = p.totalSectors * p.bytesPerSector;
    if (layout.fatBytes > qint64(p.sectorsPerFat) * p.bytesPerSector) {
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
    return layoutOf({le16(boot, 11), uchar(boot[13]), le16(boot, 14), uchar(boot[16]), le16(boot, 17),
                     smallTotal != 0 ? smallTotal : le32(boot, 32), le16(boot, 22)});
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

} // namespace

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

FatVolume::FatVolume(std::unique_ptr<QIODevice> device, const QString &name)
    : m_device(std::move(device))
    , m_name(name)
    , m_imageSize(m_device->size())
{
    const std::optional<FatLayout> layout = readFatLayout(m_device->read(515), m_imageSize);
    if (!layout) {
        throw MediumError(QStringLiteral("%1 is not a FAT12 or FAT16 disk image.").arg(name));
    }
    m_layout = *layout;
    if (m_imageSize < m_layout.dataOffset) {
        throw MediumError(
            QStringLiteral("%1 is cut short: its file allocation table or root folder is missing.").arg(name));
    }
    QByteArray fat(m_layout.fatBytes, Qt::Uninitialized);
    if (!read(m_layout.fatOffset, fat.data(), fat.size())) {
        throw MediumError(QStringLiteral("Cannot read %1: %2").arg(name, m_device->errorString()));
    }
    m_fat.resize(m_layout.clusterCount + 2);
    for (int cluster = 2; cluster < int(m_fat.size()); ++cluster) {
        if (m_layout.fat16) {
            m_fat[cluster] = le16(fat, cluster * 2);
        } else {
            // Two entries share three bytes: the even one takes the low twelve bits.
            const quint16 pair = le16(fat, cluster + cluster / 2);
            const quint16 value = cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
            m_fat[cluster] = value >= 0xFF0 ? value | 0xF000 : value;
        }
    }
}

qint64 FatVolume::freeClusters() const
{
    return std::count(m_fat.begin() + 2, m_fat.end(), 0);
}

std::optional<QList<quint16>> FatVolume::chain(quint16 first, qsizetype limit) const
{
    QList<quint16> clusters;
    std::vector<bool> seen(m_fat.size());
    quint16 cluster = first;
    while (clusters.size() < limit) {
        if (cluster < 2 || cluster >= m_fat.size() || seen[cluster] ||
            clusterOffset(cluster) + m_layout.clusterBytes > m_imageSize) {
            return std::nullopt;
        }
        seen[cluster] = true;
        clusters.append(cluster);
        if (m_fat[cluster] >= firstEndMark) {
            break;
        }
        cluster = m_fat[cluster];
    }
    return clusters;
}

bool FatVolume::read(qint64 offset, char *data, qint64 length)
{
    return m_device->seek(offset) && m_device->read(data, length) == length;
}
