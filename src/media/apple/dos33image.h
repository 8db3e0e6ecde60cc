#pragma once

#include "media/imagebytes.h"
#include "media/systemdrives.h"
#include "platform/medium.h"

#include <memory>

// An Apple II DOS 3.3 diskette image (140 KB, .dsk or .do in DOS sector order, .po in ProDOS
// block order, told apart by the order in which the catalog reads, or else by the name). The disk has one
// folder, its catalog: each file under its name as stored (its letters' top bits left out,
// trailing blanks too) with the size CATALOG counts, its sectors of 256 bytes. DOS keeps no dates.
// The volume number is the serial; DOS 3.3 names no volume.
//
// A damaged image never hangs or crashes the reader: a catalog or a file whose chain of sectors
// loops or leaves the disk throws MediumError naming the image and the sector.
class Dos33Image final : public Medium
{
    Q_DISABLE_COPY_MOVE(Dos33Image)

public:
    // Opens the image file. Throws MediumError.
    explicit Dos33Image(const QString &imagePath);
    // Reads the image from its bytes; `name` names it in messages. Throws MediumError when they
    // hold no DOS 3.3 diskette in either order.
    Dos33Image(std::unique_ptr<ImageBytes> image, const QString &name);
    ~Dos33Image() override;

    QList<MediumEntry> list(const QString &folder) override;
    std::unique_ptr<QIODevice> open(const QString &path) override;
    VolumeIdentity volumeIdentity() override { return {{}, m_serial}; }

    int freeSectors() const { return m_freeSectors; }
    bool prodosOrder() const { return m_prodosOrder; }

    // Whether the bytes hold a DOS 3.3 diskette: its volume table of contents lies where it does
    // in both orders.
    static bool holdsDisk(ImageBytes &image);

private:
    struct File;

    QByteArray sector(int track, int sector, const QString &what);
    QList<File> readCatalog();

    std::unique_ptr<ImageBytes> m_image;
    QString m_name;
    bool m_prodosOrder = false;
    QByteArray m_vtoc;
    QString m_serial;
    int m_freeSectors = 0;
};

// The reader of image files for the drives (a MediumOpener): a file named .do (in any letter
// case) is read as a DOS 3.3 diskette and throws MediumError when it is none; any other file is
// taken when holdsDisk, and is left to others otherwise.
std::optional<OpenedMedium> openDos33Image(const QString &file);
