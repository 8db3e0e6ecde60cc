#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Where the parts of a FAT12 or FAT16 volume lie, as its boot sector describes them.
struct FatLayout
{
    qint64 clusterBytes = 0;
    qint64 fatOffset = 0; // the first copy of the FAT
    qint64 fatBytes = 0;  // the bytes of that copy that hold the entries of the volume's clusters
    qint64 rootOffset = 0;
    int rootEntries = 0;
    qint64 dataOffset = 0; // where cluster 2, the first of the data area, begins
    int clusterCount = 0;  // the data area holds clusters 2 to clusterCount + 1
    bool fat16 = false;
    qint64 capacity = 0; // the volume's size in bytes
};

// The layout the image's first sectors describe: the boot sector's parameter block or, on DOS 1.x
// diskettes, which have none, the standard layout of the image's size. None when the bytes are not
// a FAT12 or FAT16 volume. `head` is the start of the image (at least 515 bytes when it has them).
std::optional<FatLayout> readFatLayout(QByteArrayView head, qint64 imageSize);

// An opened FAT12 or FAT16 image: its layout, its first FAT in memory and reads from the image.
// Every cluster number it hands out lies inside the image.
class FatVolume final
{
    Q_DISABLE_COPY_MOVE(FatVolume)

public:
    // Throws MediumError when the device holds no FAT12 or FAT16 volume or is cut short before
    // its data area. `name` names the image in messages.
    FatVolume(std::unique_ptr<QIODevice> device, const QString &name);

    const FatLayout &layout() const { return m_layout; }
    const QString &name() const { return m_name; }
    qint64 freeClusters() const;

    // The chain that starts at `first`, at most `limit` clusters long. None when it is damaged:
    // it starts or runs outside the data area, passes a free or bad cluster, loops, or reaches
    // clusters the image does not hold.
    std::optional<QList<quint16>> chain(quint16 first, qsizetype limit) const;

    // Reads bytes of the image; false when the image ends early or the device fails.
    bool read(qint64 offset, char *data, qint64 length);
    qint64 clusterOffset(quint16 cluster) const { return m_layout.dataOffset + (cluster - 2) * m_layout.clusterBytes; }

private:
    std::unique_ptr<QIODevice> m_device;
    QString m_name;
    FatLayout m_layout;
    std::vector<quint16> m_fat; // FAT12 values are widened: its end marks read as FAT16's
    qint64 m_imageSize = 0;
};
