#include "media/iso/isoimage.h"

#include "media/iso/isofields.h"
#include "platform/imagefile.h"
#include "platform/nativename.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

// Where a folder or file lies in the image.
struct IsoImage::Extent
{
    qint64 offset = 0;
    qint64 length = 0;
};

// A directory record as listed, and its extent; a file's extents, one or more, in order.
struct IsoImage::Entry
{
    MediumEntry entry;
    Extent extent;
    QList<Extent> pieces;
};

using namespace IsoFields;

namespace {

constexpr qint64 sectorBytes = 2048;
constexpr qint64 descriptorsStart = 16 * sectorBytes;
constexpr int maxDescriptors = 64;                  // a real volume has a handful before its terminator
constexpr qint64 maxFolderBytes = 16 * 1024 * 1024; // far beyond any real folder's records
constexpr int maxContinuations = 16;                // Rock Ridge continuation areas followed per record
constexpr QByteArrayView standardId = "CD001";
// A file compressed by zisofs starts with a header of this magic, then its size (32 bits, low
// first), the header's length in 4-byte words and the block size as a power of two.
constexpr QByteArrayView zisofsMagic = "\x37\xE4\x53\x96\xC9\xDB\xD6\x07";
constexpr qint64 zisofsHeaderBytes = 16;

enum DescriptorType : uchar { Primary = 1, Supplementary = 2, Terminator = 255 };
enum Flags : uchar { Hidden = 0x01, Directory = 0x02, MultiExtent = 0x80 };

bool readAt(QIODevice &device, qint64 offset, char *data, qint64 length)
{
    return device.seek(offset) && device.read(data, length) == length;
}

// Where each part of a file lies in the image and how long it is.
using Pieces = QList<std::pair<qint64, qint64>>;

// A file of the image: ranges of its bytes, one after another; random access, read-only.
class IsoFile final : public QIODevice
{
public:
    IsoFile(std::shared_ptr<QIODevice> image, QString name, Pieces pieces)
        : m_image(std::move(image))
        , m_name(std::move(name))
        , m_pieces(std::move(pieces))
    {
        for (const auto &piece : m_pieces) {
            m_size += piece.second;
        }
        // Unbuffered, so that pos() in readData is the position to read from.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 done = 0;
        qint64 at = pos(); // within the piece reached
        for (const auto &[offset, length] : m_pieces) {
            if (done == maxSize) {
                break;
            }
            if (at >= length) {
                at -= length;
                continue;
            }
            const qint64 part = std::min(maxSize - done, length - at);
            if (!readAt(*m_image, offset + at, data + done, part)) {
                setErrorString(QStringLiteral("Cannot read %1").arg(m_name));
                return -1;
            }
            done += part;
            at = 0;
        }
        return done;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<QIODevice> m_image;
    QString m_name;
    Pieces m_pieces;
    qint64 m_size = 0;
};

} // namespace

// What the System Use area of a record says (Rock Ridge): its name (NM), its time of last
// modification (TF), where the folder moved away from the record's place lies (CL), whether
// the record is of a folder moved away from its place (RE), and the size of a file compressed
// by zisofs, whose extent holds fewer bytes (ZF).
struct IsoImage::RockRidge
{
    std::optional<QString> name;
    std::optional<QDateTime> modified;
    std::optional<qint64> unpackedSize;
    std::optional<qint64> movedBlock;
    bool moved = false;

    // Reads the entries of the area, following continuation areas (CE) into the image.
    static RockRidge read(QIODevice &image, QByteArray area)
    {
        RockRidge said;
        QByteArray name;
        bool named = false;
        for (int continuations = 0; continuations <= maxContinuations; ++continuations) {
            std::optional<std::pair<qint64, qint64>> next;
            for (qsizetype at = 0; at + 4 <= area.size();) {
                const QByteArrayView entry = QByteArrayView(area).sliced(at);
                const int length = uchar(entry[2]);
                if (length < 4 || length > entry.size()) {
                    break;
                }
                const QByteArrayView signature = entry.first(2);
                if (signature == "NM" && length >= 5) {
                    const uchar flags = uchar(entry[4]);
                    if ((flags & 0x06) == 0) { // not the "." or ".." of a folder
                        name.append(entry.sliced(5, length - 5));
                        named = true;
                    }
                } else if (signature == "TF" && length >= 5) {
                    if (const std::optional<QDateTime> modified = modifiedIn(entry.first(length))) {
                        said.modified = modified;
                    }
                } else if (signature == "ZF" && length >= 16 && entry.sliced(3, 3) == "\x01pz") {
                    said.unpackedSize = le32(entry, 8);
                } else if (signature == "CL" && length >= 12) {
                    said.movedBlock = le32(entry, 4);
                } else if (signature == "RE") {
                    said.moved = true;
                } else if (signature == "CE" && length >= 28) {
                    next = std::pair{qint64(le32(entry, 4)) * sectorBytes + le32(entry, 12), qint64(le32(entry, 20))};
                } else if (signature == "ST") {
                    break;
                }
                at += length;
            }
            if (!next || next->second > sectorBytes) {
                break;
            }
            area.resize(next->second);
            if (!readAt(image, next->first, area.data(), area.size())) {
                break;
            }
        }
        if (named && !name.isEmpty()) {
            said.name = QString::fromUtf8(name);
        }
        return said;
    }

    // The modification time of a TF entry: its flags say which times follow (creation first,
    // then modification) and whether each takes 7 bytes or 17.
    static std::optional<QDateTime> modifiedIn(QByteArrayView entry)
    {
        const uchar flags = uchar(entry[4]);
        const qsizetype stampBytes = (flags & 0x80) ? 17 : 7;
        const qsizetype at = 5 + ((flags & 0x01) ? stampBytes : 0);
        if (!(flags & 0x02) || at + stampBytes > entry.size()) {
            return std::nullopt;
        }
        return stampBytes == 7 ? shortTime(entry.sliced(at, 7)) : longTime(entry.sliced(at, 17));
    }
};

IsoImage::IsoImage(const QString &imagePath)
    : IsoImage(openImageFile(imagePath), imagePath)
{}

IsoImage::IsoImage(std::unique_ptr<QIODevice> image, const QString &name)
    : m_device(std::move(image))
    , m_name(name)
    , m_imageSize(m_device->size())
{
    std::optional<QByteArray> primary;
    std::optional<QByteArray> joliet;
    for (int i = 0; i < maxDescriptors; ++i) {
        QByteArray descriptor(sectorBytes, Qt::Uninitialized);
        if (!readAt(*m_device, descriptorsStart + i * sectorBytes, descriptor.data(), sectorBytes) ||
            descriptor.sliced(1, 5) != standardId) {
            break;
        }
        const uchar type = uchar(descriptor[0]);
        if (type == Terminator) {
            break;
        }
        // Joliet's descriptor names UCS-2 at one of three levels by an escape sequence.
        const QByteArrayView escape = QByteArrayView(descriptor).sliced(88, 3);
        if (type == Primary && !primary) {
            primary = descriptor;
        } else if (type == Supplementary && !joliet && (escape == "%/@" || escape == "%/C" || escape == "%/E")) {
            joliet = descriptor;
        }
    }
    if (!primary) {
        throw MediumError(QStringLiteral("%1 is not a CD-ROM image.").arg(name));
    }
    const quint16 blockBytes = le16(*primary, 128);
    if (blockBytes != 512 && blockBytes != 1024 && blockBytes != 2048) {
        throw MediumError(QStringLiteral("The volume descriptor of %1 is damaged.").arg(name));
    }
    m_blockBytes = blockBytes;
    // A damaged descriptor may claim any size: the volume lies within the image.
    m_capacity = qMin(qint64(le32(*primary, 80)) * m_blockBytes, m_imageSize);
    m_joliet = joliet.has_value();
    const QByteArray &tree = m_joliet ? *joliet : *primary;
    const QByteArrayView root = QByteArrayView(tree).sliced(156, 34);
    m_rootOffset = qint64(le32(root, 2)) * m_blockBytes;
    m_rootLength = le32(root, 10);
    m_label = withoutTrailingBlanks(m_joliet ? fromUcs2(QByteArrayView(tree).sliced(40, 32))
                                             : QString::fromLatin1(QByteArrayView(tree).sliced(40, 32)));
}

IsoImage::~IsoImage() = default;

bool IsoImage::holdsVolume(QIODevice &device)
{
    char id[5];
    return readAt(device, descriptorsStart + 1, id, sizeof id) && QByteArrayView(id, sizeof id) == standardId;
}

QList<MediumEntry> IsoImage::list(const QString &folder)
{
    const Extent found = findFolder(folder);
    const auto listed = m_listedFolders.constFind(found.offset);
    if (listed != m_listedFolders.cend() && *listed != folder) {
        throw damagedFolder(folder);
    }
    m_listedFolders.insert(found.offset, folder);
    QList<MediumEntry> entries;
    if (folder.isEmpty() && !m_label.isEmpty()) {
        MediumEntry label;
        label.name = m_label;
        label.volumeLabel = true;
        entries.append(label);
    }
    for (const Entry &entry : readFolder(found, folder)) {
        if (!(folder.isEmpty() && isRelocationFolder(entry))) {
            entries.append(entry.entry);
        }
    }
    return entries;
}

bool IsoImage::isRelocationFolder(const Entry &entry)
{
    if (m_joliet || !entry.entry.folder ||
        (entry.entry.name != QLatin1String("rr_moved") && entry.entry.name != QLatin1String(".rr_moved"))) {
        return false;
    }
    int moved = 0;
    try {
        return readFolder(entry.extent, entry.entry.name, &moved).isEmpty() && moved > 0;
    } catch (const MediumError &) {
        return false; // listed, and reported damaged when it is walked
    }
}

std::unique_ptr<QIODevice> IsoImage::open(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.sliced(slash + 1);
    const QString folder = slash < 0 ? QString() : path.first(slash);
    const QList<Entry> entries = readFolder(findFolder(folder), folder);
    const auto file = std::find_if(entries.cbegin(), entries.cend(),
                                   [&name](const Entry &e) { return !e.entry.folder && e.entry.name == name; });
    if (file == entries.cend()) {
        throw MediumError(QStringLiteral("%1 has no file %2.").arg(m_name, path));
    }
    Pieces pieces;
    for (const Extent &piece : file->pieces) {
        if (piece.offset + piece.length > m_imageSize) {
            throw MediumError(QStringLiteral("The file %1 in %2 is damaged.").arg(path, m_name));
        }
        pieces.append({piece.offset, piece.length});
    }
    return std::make_unique<IsoFile>(m_device, m_name, pieces);
}

IsoImage::Extent IsoImage::findFolder(const QString &path)
{
    Extent folder{m_rootOffset, m_rootLength};
    if (path.isEmpty()) {
        return folder;
    }
    QString reached;
    for (const QString &part : path.split(u'/')) {
        const QList<Entry> entries = readFolder(folder, reached);
        const auto sub = std::find_if(entries.cbegin(), entries.cend(),
                                      [&part](const Entry &e) { return e.entry.folder && e.entry.name == part; });
        if (sub == entries.cend()) {
            throw MediumError(QStringLiteral("%1 has no folder %2.").arg(m_name, path));
        }
        reached = reached.isEmpty() ? part : reached + u'/' + part;
        folder = sub->extent;
    }
    return folder;
}

QList<IsoImage::Entry> IsoImage::readFolder(const Extent &folder, const QString &path, int *relocated)
{
    if (folder.length > maxFolderBytes || folder.offset + folder.length > m_imageSize) {
        throw damagedFolder(path);
    }
    QByteArray bytes(folder.length, Qt::Uninitialized);
    if (!readAt(*m_device, folder.offset, bytes.data(), bytes.size())) {
        throw damagedFolder(path);
    }

    QList<Entry> entries;
    QSet<QString> names;
    // A file of several extents has a record for each, of one identifier, all but the last
    // flagged; the file is listed once its last is read.
    std::optional<Entry> extended;
    QByteArrayView extendedId;
    int skipped = 0; // the folder's own record, then its parent's, come first
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = uchar(bytes[at]);
        if (length == 0) {
            at = (at / sectorBytes + 1) * sectorBytes; // records never cross a sector: the rest is padding
            continue;
        }
        // A record holds its fixed part and its name, and ends in the sector it starts in.
        const int nameLength = at + 33 <= bytes.size() ? uchar(bytes[at + 32]) : 0;
        if (length < 34 || 33 + nameLength > length || at + length > bytes.size() ||
            at / sectorBytes != (at + length - 1) / sectorBytes) {
            throw damagedFolder(path);
        }
        const QByteArrayView record = QByteArrayView(bytes).sliced(at, length);
        at += length;
        const QByteArrayView stored = record.sliced(33, nameLength);
        if (skipped < 2 && nameLength == 1 && (stored[0] == '\0' || stored[0] == '\1')) {
            ++skipped;
            continue;
        }
        const uchar flags = uchar(record[25]);
        const Extent extent{qint64(le32(record, 2)) * m_blockBytes, le32(record, 10)};
        if (extended) {
            if (stored != extendedId || (flags & Directory)) {
                throw damagedFolder(path);
            }
            extended->pieces.append(extent);
            extended->entry.size += extent.length;
            if (!(flags & MultiExtent)) {
                entries.append(*extended);
                extended.reset();
            }
            continue;
        }
        RockRidge rockRidge;
        const qsizetype systemUse = 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0);
        if (!m_joliet && systemUse < length) {
            rockRidge = RockRidge::read(*m_device, record.sliced(systemUse).toByteArray());
        }
        if (rockRidge.moved) {
            if (relocated) {
                ++*relocated;
            }
            continue;
        }
        Entry entry;
        entry.entry.name = m_joliet ? withoutVersion(fromUcs2(stored))
                                    : rockRidge.name.value_or(withoutVersion(QString::fromLatin1(stored)));
        // Names that would break a path, and twins, are damage: a walk could go round in circles.
        const QString &name = entry.entry.name;
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0)) ||
            names.contains(name) || ((flags & MultiExtent) && (flags & Directory))) {
            throw damagedFolder(path);
        }
        names.insert(name);
        entry.entry.folder = flags & Directory;
        entry.entry.hidden = flags & Hidden;
        entry.extent = extent;
        entry.pieces = {extent};
        entry.entry.size = entry.entry.folder ? 0 : rockRidge.unpackedSize.value_or(extent.length);
        // Joliet's records have no Rock Ridge: a compressed file is known by its header.
        if (m_joliet && !entry.entry.folder && extent.length >= zisofsHeaderBytes) {
            entry.entry.size = zisofsSize(extent).value_or(extent.length);
        }
        entry.entry.modified = rockRidge.modified.value_or(recordingTime(record.sliced(18, 7)));
        if (rockRidge.movedBlock && !entry.entry.folder) {
            entry = movedFolder(entry, *rockRidge.movedBlock, path);
        }
        if (flags & MultiExtent) {
            extended = entry;
            extendedId = stored;
            continue;
        }
        entries.append(entry);
    }
    if (extended) {
        throw damagedFolder(path);
    }
    return entries;
}

// The folder whose place the record holds, moved away to the block: its own record (the first
// of its records) says how long it is.
IsoImage::Entry IsoImage::movedFolder(const Entry &at, qint64 block, const QString &path)
{
    QByteArray self(34, Qt::Uninitialized);
    const qint64 offset = block * m_blockBytes;
    if (!readAt(*m_device, offset, self.data(), self.size()) || uchar(self[0]) < 34) {
        throw damagedFolder(path);
    }
    Entry moved = at;
    moved.entry.folder = true;
    moved.entry.size = 0;
    moved.extent = {offset, le32(self, 10)};
    moved.pieces = {moved.extent};
    return moved;
}

std::optional<qint64> IsoImage::zisofsSize(const Extent &file)
{
    char header[zisofsHeaderBytes];
    if (!readAt(*m_device, file.offset, header, sizeof header) || QByteArrayView(header, 8) != zisofsMagic) {
        return std::nullopt;
    }
    return le32(QByteArrayView(header, sizeof header), 8);
}

MediumError IsoImage::damagedFolder(const QString &path) const
{
    return damagedImageFolder(path, m_name);
}

QString cdCapacityText(qint64 bytes)
{
    if (bytes < 1024 * 1024) {
        return QStringLiteral("%1 KB").arg((bytes + 512) / 1024);
    }
    return QStringLiteral("%1 MB").arg((bytes + 512 * 1024) / (1024 * 1024));
}

std::optional<OpenedMedium> openIsoImage(const QString &file)
{
    if (QFileInfo(file).suffix().compare(QLatin1String("iso"), Qt::CaseInsensitive) != 0) {
        const std::unique_ptr<QIODevice> device = openNativeFile(file);
        if (!device || !IsoImage::holdsVolume(*device)) {
            return std::nullopt;
        }
    }
    auto image = std::make_unique<IsoImage>(file);
    const QString capacity = cdCapacityText(image->capacity());
    return OpenedMedium{std::move(image), 0, 0, QStringLiteral("CD-ROM"), capacity};
}
