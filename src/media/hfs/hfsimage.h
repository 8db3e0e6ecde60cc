#pragma once

#include "media/hfs/hfsvolume.h"
#include "media/imagebytes.h"
#include "media/imagefolders.h"
#include "media/systemdrives.h"
#include "platform/medium.h"

#include <QHash>

#include <memory>

// A Macintosh HFS volume image (a 400 KB, 800 KB or 1.44 MB diskette, or a larger volume), read
// raw and never written. Names are read from Mac OS Roman and shown as they are, "/" included: a
// path's parts are matched to the names a folder holds, longest first. A file's size is its data
// fork's and its resource fork's together; open() reads its data fork. Times are the files'
// modification dates. The volume name is listed as the label.
//
// A damaged image never hangs or crashes the reader: a catalog whose nodes loop or lie outside
// it fails to open, and a fork outside the volume throws MediumError when the file is opened,
// each naming the image. A folder reached under two paths is damaged on the second.
class HfsImage final : public Medium
{
    Q_DISABLE_COPY_MOVE(HfsImage)

public:
    // Opens the image file. Throws MediumError.
    explicit HfsImage(const QString &imagePath);
    // Reads the image from its bytes; `name` names it in messages. Throws MediumError when they
    // hold no HFS volume or its catalog cannot be read.
    HfsImage(std::unique_ptr<ImageBytes> image, const QString &name);
    ~HfsImage() override;

    QList<MediumEntry> list(const QString &folder) override;
    std::unique_ptr<QIODevice> open(const QString &path) override;
    // The volume name as the label; the time the volume was made, in hexadecimal ("B5A3C2D1"),
    // as the serial, which tells two volumes of one name apart as FAT's serial does.
    VolumeIdentity volumeIdentity() override;

    const HfsVolume &volume() const { return m_volume; }
    qint64 capacity() const { return m_capacity; }

    // Whether the bytes hold an HFS volume, as readHfsVolume tells it.
    static bool holdsVolume(ImageBytes &image);

private:
    // The folder's ID and path as listed; throws MediumError when it is none.
    std::pair<quint32, QString> findFolder(const QString &path) const;

    std::unique_ptr<ImageBytes> m_image;
    QString m_name;
    HfsVolume m_volume;
    qint64 m_capacity = 0;
    QHash<quint32, QList<HfsRecord>> m_children; // by the parent folder's ID
    ListedFolders m_listedFolders;               // by their IDs
};

// The reader of image files for the drives (a MediumOpener): a file named .hfs (in any letter
// case) is read as an HFS volume and throws MediumError when it is none; any other file is
// taken when it holds one (holdsVolume), throws MediumError when it holds an HFS Plus volume, and
// is left to others otherwise.
std::optional<OpenedMedium> openHfsImage(const QString &file);

// The capacity of a Macintosh volume as its Format shows it: "400 KB", "800 KB", "1.44 MB";
// above 2.88 MB in whole megabytes.
QString macCapacityText(qint64 bytes);
