#include "media/atari/stimage.h"

#include "media/fat/fatvolume.h"
#include "media/imagebytes.h"
#include "media/imagefolders.h"
#include "platform/imagefile.h"

#include <QFileInfo>
#include <QtEndian>

namespace {

constexpr qsizetype mediaByte = 21;
constexpr char pcMedia = char(0xF9); // a double-density diskette's, which the PC reader takes

// The image as the PC reader reads it, its media byte made one the reader takes: the rest of the
// boot sector already means the same on both machines.
class PcView final : public QIODevice
{
public:
    explicit PcView(std::unique_ptr<QIODevice> image)
        : m_image(std::move(image))
    {
        // Unbuffered, so that pos() in readData is the position to read from.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return m_image->size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        if (!m_image->seek(at)) {
            return -1;
        }
        const qint64 done = m_image->read(data, maxSize);
        if (at <= mediaByte && at + done > mediaByte) {
            data[mediaByte - at] = pcMedia;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> m_image;
};

quint16 le16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

} // namespace

StImage::StImage(const QString &imagePath)
{
    std::unique_ptr<QIODevice> image = openImageFile(imagePath);
    const QByteArray boot = image->read(512);
    if (!isStBootSector(boot, image->size()) || !image->seek(0)) {
        throw MediumError(QStringLiteral("%1 is not an Atari ST diskette image.").arg(imagePath));
    }
    m_serial = QString::fromLatin1(boot.sliced(8, 3).toHex().toUpper());
    m_fat = std::make_unique<FatImage>(std::make_unique<PcView>(std::move(image)), imagePath);
}

StImage::~StImage() = default;

VolumeIdentity StImage::volumeIdentity()
{
    return {m_fat->volumeIdentity().label, m_serial};
}

bool StImage::isStBootSector(QByteArrayView boot, qint64 imageSize)
{
    if (boot.size() < 512) {
        return false;
    }
    const int sectorsPerCluster = uchar(boot[13]);
    const int fats = uchar(boot[16]);
    const int rootEntries = le16(boot, 17);
    const qint64 sectors = le16(boot, 19);
    const int sectorsPerFat = le16(boot, 22);
    const int sectorsPerTrack = le16(boot, 24);
    const int sides = le16(boot, 26);
    // A dump may hold a track or two beyond the formatted ones, never fewer.
    const qint64 spare = imageSize - sectors * 512;
    return le16(boot, 11) == 512 && (sectorsPerCluster == 1 || sectorsPerCluster == 2) && le16(boot, 14) >= 1 &&
           (fats == 1 || fats == 2) && rootEntries > 0 && rootEntries % 16 == 0 && rootEntries <= 512 &&
           sectorsPerFat >= 1 && sectorsPerFat <= 12 && sectorsPerTrack >= 9 && sectorsPerTrack <= 11 &&
           (sides == 1 || sides == 2) && sectors % (sectorsPerTrack * sides) == 0 && spare >= 0 &&
           spare <= 2 * 512 * sectorsPerTrack * sides;
}

std::optional<OpenedMedium> openStImage(const QString &file)
{
    // Unnamed, only a diskette the PC reader refuses: one it reads as it is is its own.
    const auto refusedByPc = [](ImageBytes &bytes) {
        QByteArray head(std::min<qint64>(fatHeadBytes, bytes.size()), '\0');
        return bytes.read(0, head.data(), head.size()) && StImage::isStBootSector(head, bytes.size()) &&
               !readFatLayout(head, bytes.size());
    };
    if (!takesImage(file, {QStringLiteral("st")}, refusedByPc)) {
        return std::nullopt;
    }
    auto image = std::make_unique<StImage>(file);
    const qint64 freeBytes = image->fat().freeKB() * 1024;
    const QString capacity = QStringLiteral("%1 KB").arg(QFileInfo(file).size() / 1024);
    return OpenedMedium{std::move(image), freeBytes, 0, QStringLiteral("Atari ST"), capacity};
}
