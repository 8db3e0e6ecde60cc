#include "media/containers/containers.h"

#include "media/containers/archivedimage.h"
#include "media/containers/containerformat.h"
#include "media/sectors/logicaldisk.h"
#include "media/sectors/sectordisk.h"
#include "platform/imagefile.h"

#include <QBuffer>

#include <array>
#include <mutex>

#include <zlib.h>

namespace {

constexpr std::array formats{&imageDisk, &cpcDsk, &extendedCpcDsk, &teledisk, &copyQm, &atariMsa, &diskCopy42,
                             &d88,       &dmk};
constexpr qsizetype headBytes = 512;

bool isGzip(QByteArrayView head)
{
    return head.startsWith("\x1F\x8B\x08");
}

// The format surest of the bytes; none when none bids. Throws MediumError when two are equally
// sure.
const ContainerFormat *surest(QByteArrayView head, qint64 size, const QString &name)
{
    const ContainerFormat *best = nullptr;
    int bestBid = 0;
    bool tied = false;
    for (const ContainerFormat *format : formats) {
        const int bid = format->bid(head, size);
        if (bid > bestBid) {
            best = format;
            bestBid = bid;
            tied = false;
        } else if (bid > 0 && bid == bestBid) {
            tied = true;
        }
    }
    if (tied) {
        throw MediumError(
            QStringLiteral("%1 could be an image of more than one kind; Voldex cannot tell which.").arg(name));
    }
    return best;
}

// The bytes gzip packed, at most maxContainerBytes of them.
QByteArray gunzip(const QByteArray &packed, const QString &name)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        throw MediumError(QStringLiteral("Cannot unpack %1.").arg(name));
    }
    QByteArray bytes;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    stream.avail_in = uInt(packed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        if (bytes.size() >= maxContainerBytes) {
            inflateEnd(&stream);
            throw MediumError(QStringLiteral("%1 unpacks to more than a diskette holds.").arg(name));
        }
        const qsizetype done = bytes.size();
        bytes.resize(done + 65536);
        stream.next_out = reinterpret_cast<Bytef *>(bytes.data() + done);
        stream.avail_out = 65536;
        result = inflate(&stream, Z_NO_FLUSH);
        bytes.resize(bytes.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw MediumError(QStringLiteral("%1 is damaged: its packed data is cut short or broken.").arg(name));
    }
    return bytes;
}

std::shared_ptr<LogicalDisk> decodeWith(const ContainerFormat &format, QByteArrayView bytes, const QString &name)
{
    SectorDisk disk(name);
    format.decode(bytes, disk);
    return std::make_shared<LogicalDisk>(disk);
}

} // namespace

std::shared_ptr<LogicalDisk> decodeContainer(const QByteArray &bytes, const QString &name)
{
    const QByteArrayView head = QByteArrayView(bytes).first(std::min(bytes.size(), headBytes));
    if (isGzip(head) || isImageArchive(head)) {
        // Packed: what it unpacks to is a container or a raw image.
        const QByteArray unpacked = isGzip(head) ? gunzip(bytes, name) : archivedImage(bytes, name, maxContainerBytes);
        if (isGzip(unpacked) || isImageArchive(unpacked)) {
            throw MediumError(QStringLiteral("%1 is packed twice over, which no diskette's image is.").arg(name));
        }
        if (std::shared_ptr<LogicalDisk> inner = decodeContainer(unpacked, name)) {
            return inner;
        }
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(unpacked);
        buffer->open(QIODevice::ReadOnly);
        return std::make_shared<LogicalDisk>(std::move(buffer), name);
    }
    const ContainerFormat *format = surest(head, bytes.size(), name);
    return format ? decodeWith(*format, bytes, name) : nullptr;
}

std::shared_ptr<LogicalDisk> openContainer(const QString &file)
{
    const std::unique_ptr<QIODevice> device = openImageFile(file);
    const QByteArray head = device->peek(headBytes);
    if (!isGzip(head) && !isImageArchive(head) && !surest(head, device->size(), file)) {
        return nullptr; // a raw image, read in place rather than in memory
    }
    if (device->size() > maxContainerBytes) {
        throw MediumError(QStringLiteral("%1 is larger than any diskette's image.").arg(file));
    }
    const QByteArray bytes = device->readAll();
    if (bytes.size() != device->size()) {
        throw MediumError(QStringLiteral("Cannot read %1: %2").arg(file, device->errorString()));
    }
    // The drives ask for one image several times in a command (its format, free space, label
    // and files): the last one decoded is kept, and given again while its file holds the same
    // bytes. Reading them costs little beside decoding them.
    struct Decoded
    {
        QString file;
        QByteArray bytes;
        std::shared_ptr<LogicalDisk> disk;
    };
    static std::mutex lastMutex;
    static Decoded last;
    {
        const std::lock_guard lock(lastMutex);
        if (last.disk && last.file == file && last.bytes == bytes) {
            return last.disk->copy();
        }
    }
    std::shared_ptr<LogicalDisk> disk = decodeContainer(bytes, file);
    // A packed raw image has no dump to keep: it is read from its unpacked bytes each time.
    if (!disk->quality().isEmpty()) {
        const std::lock_guard lock(lastMutex);
        last = {file, bytes, disk->copy()};
    }
    return disk;
}

std::optional<QList<ArchivedFile>> imagesInArchive(const QString &file)
{
    const std::unique_ptr<QIODevice> device = openImageFile(file);
    if (!isImageArchive(device->peek(headBytes)) || device->size() > maxContainerBytes) {
        return std::nullopt;
    }
    // A set of several disks may unpack to several times a diskette's image.
    QList<ArchivedFile> files = archivedFiles(device->readAll(), file, maxContainerBytes, 4 * maxContainerBytes);
    if (files.size() < 2) {
        return std::nullopt;
    }
    return files;
}
