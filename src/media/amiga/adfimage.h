#pragma once

#include "media/imagebytes.h"
#include "media/imagefolders.h"
#include "media/systemdrives.h"
#include "platform/medium.h"

#include <QByteArray>

#include <memory>

// An Amiga diskette image (.adf, DD 880 KB or HD 1.76 MB) of the original or the fast file system
// (OFS, FFS, with the international and directory cache variants), read directly and never
// written. Names are ISO-8859-1 and shown as they are, "/" included: a path's parts are matched
// to the names a folder holds, longest first. Times are the entries' last changes (days, minutes
// and ticks since 1978), each entry's comment its comment. The volume name is listed as the
// label. Links are left out.
//
// A damaged image never hangs or crashes the reader: a block outside the disk, one whose checksum
// or kind is wrong, or a hash chain or data chain that loops throws MediumError naming the image
// and the block, when the folder is listed or the file opened. A folder reached under two paths
// is damaged on the second.
class AdfImage final : public Medium
{
    Q_DISABLE_COPY_MOVE(AdfImage)

public:
    // Opens the image file. Throws MediumError.
    explicit AdfImage(const QString &imagePath);
    // Reads the image from its bytes; `name` names it in messages. Throws MediumError when they
    // are no Amiga diskette's, or its boot or root block is damaged.
    AdfImage(std::unique_ptr<ImageBytes> image, const QString &name);
    ~AdfImage() override;

    QList<MediumEntry> list(const QString &folder) override;
    std::unique_ptr<QIODevice> open(const QString &path) override;
    // The volume name as the label; the time the volume was made, as "days-minutes-ticks" in
    // hexadecimal, as the serial.
    VolumeIdentity volumeIdentity() override;

    bool fastFileSystem() const { return m_flags & 1; }
    int blocks() const { return m_blocks; }
    // The free blocks the bitmap counts; 0 when it cannot be read.
    int freeBlocks() const { return m_freeBlocks; }

    // Whether the bytes are an Amiga diskette's: a size of one and "DOS" in the boot block.
    static bool holdsDisk(ImageBytes &image);

private:
    struct Entry;

    QByteArray block(quint32 number, const QString &what);
    QList<Entry> readFolder(quint32 header, const QString &path);
    std::pair<quint32, QString> findFolder(const QString &path);
    int countFreeBlocks();

    std::unique_ptr<ImageBytes> m_image;
    QString m_name;
    int m_blocks = 0;
    uchar m_flags = 0; // of the boot block's "DOS" type: 1 FFS, 2 international, 4 directory cache
    QByteArray m_root;
    int m_freeBlocks = 0;
    ListedFolders m_listedFolders; // by their header blocks
};

// The reader of image files for the drives (a MediumOpener): a file named .adf (in any letter
// case) is read as an Amiga diskette and throws MediumError when it is none; any other file is
// taken when holdsDisk, and is left to others otherwise.
std::optional<OpenedMedium> openAdfImage(const QString &file);
