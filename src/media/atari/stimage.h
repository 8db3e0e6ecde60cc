#pragma once

#include "media/fat/fatimage.h"
#include "media/systemdrives.h"
#include "platform/medium.h"

#include <memory>

// An Atari ST diskette image (.st): a FAT12 volume under the boot sector TOS writes, with a
// branch in place of the PC's jump, a serial number of three bytes at 8 and a media byte the PC
// reader refuses (TOS writes F7 where DOS writes F8 or above). Read as FatImage reads FAT, with
// the same names, sizes, times, label and damage checks; the serial is the ST's, in hexadecimal.
class StImage final : public Medium
{
    Q_DISABLE_COPY_MOVE(StImage)

public:
    // Opens the image file. Throws MediumError when it holds no diskette of the ST's layout.
    explicit StImage(const QString &imagePath);
    ~StImage() override;

    QList<MediumEntry> list(const QString &folder) override { return m_fat->list(folder); }
    std::unique_ptr<QIODevice> open(const QString &path) override { return m_fat->open(path); }
    VolumeIdentity volumeIdentity() override;

    FatImage &fat() { return *m_fat; }

    // Whether the boot sector's parameters are those of a double-density diskette of the image's
    // size, as TOS formats them: 512-byte sectors, 9 to 11 a track, one or two sides.
    static bool isStBootSector(QByteArrayView boot, qint64 imageSize);

private:
    std::unique_ptr<FatImage> m_fat;
    QString m_serial;
};

// The reader of image files for the drives (a MediumOpener): a file named .st (in any letter
// case) is read as an ST diskette and throws MediumError when it is none; any other file is taken
// when its boot sector is an ST's that the PC reader refuses, and is left to others otherwise.
std::optional<OpenedMedium> openStImage(const QString &file);
