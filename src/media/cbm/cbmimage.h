#pragma once

#include "media/cbm/cbmlayout.h"
#include "media/imagebytes.h"
#include "media/systemdrives.h"
#include "platform/medium.h"

#include <QByteArray>

#include <memory>

// A Commodore disk image (.d64 of a 1541, .d71 of a 1571, .d81 of a 1581), read directly and
// never written. The disk has one folder, its directory. A file is listed under its name and its
// type as the extension ("HELLO.PRG", "NOTES.SEQ"; USR, REL and DEL likewise, CBM for a 1581
// partition, the number of a type DOS has not), names read from PETSCII (decodePetscii), and with
// the size DOS shows, its blocks times the 254 bytes a block holds. DOS keeps no dates: no entry
// has a time. A name met again in the directory takes "~2", "~3"... before its extension, which
// no PETSCII name holds. Scratched files are left out; the disk name is listed as the volume label.
//
// A damaged image never hangs or crashes the reader: a directory or file whose chain of sectors
// loops, leaves the disk or meets a sector the dump marks unreadable throws MediumError naming the
// image and the sector.
class CbmImage final : public Medium
{
    Q_DISABLE_COPY_MOVE(CbmImage)

public:
    // Opens the image file. Throws MediumError.
    explicit CbmImage(const QString &imagePath);
    // Reads the image from its bytes; `name` names it in messages. Throws MediumError when their
    // size is no Commodore disk's or the directory's header is damaged.
    CbmImage(std::unique_ptr<ImageBytes> image, const QString &name);
    ~CbmImage() override;

    QList<MediumEntry> list(const QString &folder) override;
    std::unique_ptr<QIODevice> open(const QString &path) override;
    // The disk name as the label, the disk ID ("2A") as the serial.
    VolumeIdentity volumeIdentity() override;

    const CbmLayout &layout() const { return m_layout; }
    // The free blocks the BAM counts, as the directory's last line shows them.
    int freeBlocks() const { return m_freeBlocks; }

    // Whether the header at the directory track is a Commodore DOS one, checked further than the
    // reader needs (its DOS version and format letters), so that an image of another kind of the
    // same size is not taken for one.
    static bool looksLikeCbmDisk(ImageBytes &image);

private:
    struct File;
    struct Sector;

    QList<File> readDirectory();
    Sector readSector(int track, int sector);
    QString label() const;
    int countFreeBlocks();

    std::unique_ptr<ImageBytes> m_image;
    QString m_name;
    CbmLayout m_layout;
    QByteArray m_header; // the sector naming the disk: 18/0 (with the BAM), or 40/0 on a 1581
    QByteArray m_errors; // the dump's error bytes, one a sector; empty without them
    int m_freeBlocks = 0;
};

// The reader of image files for the drives (a MediumOpener): a file named .d64, .d71 or .d81 (in
// any letter case) is read as a Commodore disk and throws MediumError when it is none; any other
// file is taken when its size is a Commodore disk's and looksLikeCbmDisk, and is left to others
// otherwise.
std::optional<OpenedMedium> openCbmImage(const QString &file);
