#pragma once

#include "media/imagebytes.h"
#include "media/imagefolders.h"
#include "media/systemdrives.h"
#include "platform/medium.h"

#include <memory>

// An Apple II ProDOS volume image: a 140 KB 5¼ diskette in ProDOS block order (.po) or in DOS 3.3
// sector order (.dsk, .do), told apart by where the volume directory is found, an 800 KB 3½
// diskette, or a larger volume. Folders, names as stored (upper case), sizes (the end of file),
// and dates of last change. The volume name is listed as the label.
//
// A damaged image never hangs or crashes the reader: a block outside the volume, a directory
// chain that loops or a header of the wrong kind throws MediumError naming the image, when the
// folder is listed or the file opened. A folder reached under two paths is damaged on the second.
class ProdosImage final : public Medium
{
    Q_DISABLE_COPY_MOVE(ProdosImage)

public:
    // Opens the image file. Throws MediumError.
    explicit ProdosImage(const QString &imagePath);
    // Reads the image from its bytes; `name` names it in messages. Throws MediumError when they
    // hold no ProDOS volume in either order.
    ProdosImage(std::unique_ptr<ImageBytes> image, const QString &name);
    ~ProdosImage() override;

    QList<MediumEntry> list(const QString &folder) override;
    std::unique_ptr<QIODevice> open(const QString &path) override;
    // The volume name as the label; the time it was made, as the serial ("198703141230").
    VolumeIdentity volumeIdentity() override;

    int totalBlocks() const { return m_blocks; }
    int freeBlocks() const { return m_freeBlocks; }
    bool dosOrder() const { return m_dosOrder; }

    // Whether the bytes hold a ProDOS volume in either order.
    static bool holdsVolume(ImageBytes &image);

private:
    struct Entry;

    QByteArray block(int number);
    QList<Entry> readFolder(int keyBlock, const QString &path);
    std::pair<int, QString> findFolder(const QString &path);

    std::unique_ptr<ImageBytes> m_image;
    QString m_name;
    bool m_dosOrder = false;
    int m_blocks = 0;
    int m_freeBlocks = 0;
    QString m_volumeName;
    QString m_created;
    ListedFolders m_listedFolders; // by their key blocks
};

// The reader of image files for the drives (a MediumOpener): a file named .po (in any letter
// case) is read as a ProDOS volume and throws MediumError when it is none; any other file is
// taken when holdsVolume, and is left to others otherwise.
std::optional<OpenedMedium> openProdosImage(const QString &file);
