#pragma once

#include "media/cpm/cpmformat.h"
#include "media/imagebytes.h"
#include "media/systemdrives.h"
#include "platform/medium.h"

#include <QByteArray>
#include <QMap>

#include <memory>

// A raw CP/M 2.2 or 3 disk image of one of the common formats (cpmFormatsOfSize), the format
// chosen by the image's size and a directory that reads as one. The root holds a folder for
// each user area that has files, "0:" to "15:"; a file is listed as "NAME.EXT" (the letters'
// top bits, which hold the attributes, left out; system files marked so), its size from its
// records, to the byte where CP/M 3's last record count tells it. CP/M keeps no dates here. The
// label of a CP/M 3 disk is its label entry's.
//
// A damaged image never hangs or crashes the reader: a file whose blocks lie outside the disk
// or whose extents are missing throws MediumError naming the image when it is opened.
class CpmImage final : public Medium
{
    Q_DISABLE_COPY_MOVE(CpmImage)

public:
    // Opens the image file. Throws MediumError.
    explicit CpmImage(const QString &imagePath);
    // Reads the image from its bytes; `name` names it in messages. Throws MediumError when no
    // format of its size has a directory that reads.
    CpmImage(std::unique_ptr<ImageBytes> image, const QString &name);
    ~CpmImage() override;

    QList<MediumEntry> list(const QString &folder) override;
    std::unique_ptr<QIODevice> open(const QString &path) override;
    VolumeIdentity volumeIdentity() override { return {m_label, {}}; }

    const CpmFormat &format() const { return *m_format; }
    // The data blocks that hold no file, in bytes; and all of them, the directory's left out.
    qint64 freeBytes() const;
    qint64 capacity() const;

    // Whether a format of the bytes' size finds a directory in them.
    static bool holdsDisk(ImageBytes &image);

private:
    struct File;
    struct Extent;

    std::unique_ptr<ImageBytes> m_image;
    QString m_name;
    const CpmFormat *m_format = nullptr;
    QString m_label;
    QMap<int, QList<File>> m_users; // the files of each user area that has any
    int m_usedBlocks = 0;
};

// The reader of image files for the drives (a MediumOpener): a file is taken when holdsDisk, and
// is left to others otherwise: CP/M has no signature of its own, so the readers of disks that
// have one are asked first.
std::optional<OpenedMedium> openCpmImage(const QString &file);
