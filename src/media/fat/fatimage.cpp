/*
 * Turns paths into folder entries and file streams on top of FatVolume, which checks the boot
 * sector and holds the FAT in memory. A path is walked from the root, with readFolder decoding the
 * raw 32-byte entries afresh at each step; list and open both start from that walk. Opening a file
 * follows its cluster chain up front and hands the list to a FatFile, which shares the volume and
 * so can outlive the image object. The functions at the end decide whether a file or a decoded
 * disk is taken as FAT, refused with an error or left to others.
 */
#include "media/fat/fatimage.h"

#include "media/fat/fatvolume.h"
#include "media/sectors/logicaldisk.h"
#include "platform/cp437.h"
#include "platform/dosdatetime.h"
#include "platform/imagefile.h"
#include "platform/nativename.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <algorithm>

// A folder entry and the first cluster of its contents.
struct FatImage::Entry
{
    MediumEntry entry;
    quint32 cluster = 0;
};

// A folder of the image: its first cluster (0 for the root of FAT12 and FAT16, which has an area of
// its own) and its path as stored ("GAMES/DOOM").
struct FatImage::Folder
{
    quint32 cluster = 0;
    // Built from the names as stored, not as asked for, so "games" and "GAMES" give one path and
    // list can compare paths exactly.
    QString path;
};

namespace {

constexpr qsizetype entryBytes = 32;
// 2 MB: a chain of 4096 clusters of 512 bytes, or of 32 clusters of 64 KB.
constexpr qint64 maxFolderBytes = 65536 * entryBytes; // a folder holds at most 65,536 entries
constexpr QByteArrayView dotName = ".          ";     // the folder itself
constexpr QByteArrayView dotDotName = "..         ";  // its parent
static_assert(dotName.size() == 11 && dotDotName.size() == 11);

enum Attribute : uchar {
    Hidden = 0x02,
    System = 0x04,
    VolumeLabel = 0x08,
    Directory = 0x10,
    // Includes the VolumeLabel bit, so a piece of a long name has to be ruled out before that bit
    // is tested.
    LongNamePart = 0x0F, // read-only, hidden, system and label together mark a piece of a long name
};

// Blanks inside a name stay. A name of blanks alone becomes empty, which readFolder takes as
// damage.
QString withoutTrailingBlanks(QString text)
{
    qsizetype length = text.size();
    while (length > 0 && text[length - 1] == u' ') {
        --length;
    }
    text.truncate(length);
    return text;
}

// "README  TXT" reads "README.TXT", "GAMES      " reads "GAMES"; a label's eleven characters are
// one name ("MY DISK 1").
QString shortName(QByteArray stored, bool label)
{
    // A name that starts with 0xE5 is stored with 0x05 there, as 0xE5 marks a deleted entry.
    if (stored[0] == 0x05) {
        stored[0] = char(0xE5);
    }
    if (label) {
        return withoutTrailingBlanks(decodeCp437(stored));
    }
    // The two fields are trimmed apart, so blanks that pad the base never end up before the dot.
    const QString base = withoutTrailingBlanks(decodeCp437(stored.first(8)));
    const QString extension = withoutTrailingBlanks(decodeCp437(stored.sliced(8)));
    return extension.isEmpty() ? base : base + u'.' + extension;
}

// A DOS date and time (two-second steps) as local time.
QDateTime dosTime(quint16 date, quint16 time)
{
    return QDateTime(dosDay(date), dosClock(time));
}

// A file of the image, read cluster by cluster through the volume; random access, read-only.
class FatFile final : public QIODevice
{
public:
    // `clusters` must cover `size` bytes, as readData indexes the list without a check;
    // FatImage::open makes sure of it through fileClusters. An empty file may come with an empty
    // list.
    FatFile(std::shared_ptr<FatVolume> volume, QList<quint32> clusters, qint64 size)
        : m_volume(std::move(volume))
        , m_clusters(std::move(clusters))
        , m_size(size)
    {
        // Unbuffered, so that pos() in readData is the position to read from.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // QIODevice reports 0 for a random-access device by itself, and works out bytesAvailable() and
    // atEnd() from this value.
    qint64 size() const override { return m_size; }

protected:
    // Copies in pieces that end at a cluster's end, the file's end or the buffer's end, as
    // neighbouring clusters of a file may lie far apart. With 1024-byte clusters, a size of 2500
    // and 2000 bytes asked for at 1000, the pieces are 24, 1024 and 452 bytes, 1500 in all.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 clusterBytes = m_volume->layout().clusterBytes;
        qint64 done = 0;
        qint64 length = 0;
        for (qint64 at = pos(); done < maxSize && at < m_size; at += length) {
            const qint64 within = at % clusterBytes;
            length = std::min({maxSize - done, clusterBytes - within, m_size - at});
            if (!m_volume->read(m_volume->clusterOffset(m_clusters[at / clusterBytes]) + within, data + done, length)) {
                setErrorString(QStringLiteral("Cannot read %1").arg(m_volume->name()));
                // What was read before the failure is still delivered; a next read then starts at
                // the failing piece and returns -1.
                return done > 0 ? done : -1;
            }
            done += length;
        }
        return done;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<FatVolume> m_volume;
    QList<quint32> m_clusters;
    qint64 m_size;
};

} // namespace

FatImage::FatImage(const QString &imagePath)
    : FatImage(openImageFile(imagePath), imagePath)
{}

FatImage::FatImage(std::unique_ptr<QIODevice> image, const QString &name)
    : FatImage(std::make_shared<LogicalDisk>(std::move(image), name))
{}

// The other constructors end here. FatVolume throws when the layout or the FAT cannot be read, so
// an image that exists has both.
FatImage::FatImage(std::shared_ptr<LogicalDisk> disk)
    : m_volume(std::make_shared<FatVolume>(std::move(disk)))
{}

FatImage::~FatImage() = default;

QList<MediumEntry> FatImage::list(const QString &folder)
{
    const Folder found = findFolder(folder);
    // Remembers the path each first cluster was listed under. If GAMES starts at cluster 5 and
    // holds an entry that leads back to 5, "GAMES" is listed and "GAMES/GAMES" throws, while
    // listing "GAMES" again is fine. Cluster 0 needs no record: it is the fixed root area, and
    // findFolder lets no subfolder have it.
    if (found.cluster != 0) {
        const auto listed = m_listedFolders.constFind(found.cluster);
        if (listed != m_listedFolders.cend() && *listed != found.path) {
            throw damagedFolder(found.path);
        }
        m_listedFolders.insert(found.cluster, found.path);
    }
    QList<MediumEntry> entries;
    for (const Entry &entry : readFolder(found)) {
        entries.append(entry.entry);
    }
    return entries;
}

std::unique_ptr<QIODevice> FatImage::open(const QString &path)
{
    // Without a slash the index is -1, so the name is the whole path and the folder is the root.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.sliced(slash + 1);
    const QList<Entry> entries = readFolder(findFolder(slash < 0 ? QString() : path.first(slash)));
    // A label may bear the same name as a file, so it is passed over. Among the rest readFolder
    // allows a name once, whatever its letter case, so the match is the only one.
    const auto file = std::find_if(entries.cbegin(), entries.cend(), [&name](const Entry &e) {
        return !e.entry.folder && !e.entry.volumeLabel && e.entry.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (file == entries.cend()) {
        throw MediumError(QStringLiteral("%1 has no file %2.").arg(m_volume->name(), path));
    }
    // An empty file has no data to find, so its first cluster is not looked at.
    QList<quint32> clusters;
    if (file->entry.size > 0) {
        // Damage is reported here instead of in the middle of a read. Whole clusters are tested,
        // so a missing sector past the file's end in its last cluster also counts.
        std::optional<QList<quint32>> chain = fileClusters(*file);
        const bool onHole =
            chain && std::any_of(chain->cbegin(), chain->cend(), [this](quint32 cluster) {
                return !m_volume->disk().readable(m_volume->clusterOffset(cluster), m_volume->layout().clusterBytes);
            });
        if (!chain || onHole) {
            throw MediumError(QStringLiteral("The file %1 in %2 is damaged.").arg(path, m_volume->name()));
        }
        clusters = std::move(*chain);
    }
    return std::make_unique<FatFile>(m_volume, clusters, file->entry.size);
}

std::optional<QList<quint32>> FatImage::fileClusters(const Entry &file) const
{
    const qint64 clusterBytes = m_volume->layout().clusterBytes;
    // Rounded up: 2500 bytes in clusters of 1024 need 3. The walk stops after that many, so a
    // chain that runs on beyond the file's size is accepted; one that ends early is not, which
    // also catches a size larger than the volume.
    const qint64 needed = (file.entry.size + clusterBytes - 1) / clusterBytes;
    std::optional<QList<quint32>> chain = m_volume->chain(file.cluster, needed);
    if (!chain || chain->size() < needed) {
        return std::nullopt;
    }
    return chain;
}

DumpQuality FatImage::dumpQuality()
{
    return m_volume->disk().quality();
}

VolumeIdentity FatImage::volumeIdentity()
{
    VolumeIdentity identity = m_volume->bootIdentity();
    try {
        // The root cluster is 0 on FAT12 and FAT16, which makes readFolder read the fixed root
        // area; on FAT32 it starts a chain.
        const QList<Entry> root = readFolder({m_volume->layout().rootCluster, {}});
        const auto label = std::find_if(root.cbegin(), root.cend(), [](const Entry &e) { return e.entry.volumeLabel; });
        if (label != root.cend()) {
            // The entry wins over the boot sector even when it reads "NO NAME", which fatLabel
            // turns into an empty label.
            identity.label = fatLabel(label->entry.name);
        }
    } catch (const MediumError &) {
        // A damaged root folder: the boot sector's word stands.
    }
    return identity;
}

qint64 FatImage::freeKB() const
{
    // Multiplied before dividing, as a cluster can be smaller than a kilobyte: 3 free clusters of
    // 512 bytes give 1, rounded down.
    return m_volume->freeClusters() * m_volume->layout().clusterBytes / 1024;
}

int FatImage::driveType() const
{
    // The capacity is the volume's sector count times its sector size, so 2880 sectors of 512
    // bytes give 1474560 and drive type 4. A size that matches no diskette gives 0.
    switch (m_volume->layout().capacity) {
    case 163840: // 160, 180 and 320 KB diskettes are 5¼ diskettes, read in 360 KB drives
    case 184320:
    case 327680:
    case 368640:
        return 1;
    case 1228800:
        return 2;
    case 737280:
        return 3;
    case 1474560:
        return 4;
    case 2949120:
        return 6;
    default:
        return 0;
    }
}

FatImage::Folder FatImage::findFolder(const QString &path)
{
    Folder folder{m_volume->layout().rootCluster, {}};
    if (path.isEmpty()) {
        return folder;
    }
    // Empty parts are kept by the split, so a leading or doubled slash asks for a folder without a
    // name, which no entry has, and throws.
    for (const QString &part : path.split(u'/')) {
        const QList<Entry> entries = readFolder(folder);
        const auto sub = std::find_if(entries.cbegin(), entries.cend(), [&part](const Entry &e) {
            return e.entry.folder && e.entry.name.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (sub == entries.cend()) {
            throw MediumError(QStringLiteral("%1 has no folder %2.").arg(m_volume->name(), path));
        }
        folder.path = folder.path.isEmpty() ? sub->entry.name : folder.path + u'/' + sub->entry.name;
        // To readFolder, cluster 0 means the fixed root area; following it would show the root
        // again inside its own subfolder.
        if (sub->cluster == 0) {
            throw damagedFolder(folder.path); // a folder of the root's own area
        }
        folder.cluster = sub->cluster;
    }
    return folder;
}

QList<FatImage::Entry> FatImage::readFolder(const Folder &folder)
{
    const FatLayout &layout = m_volume->layout();
    QByteArray bytes;
    if (folder.cluster == 0) {
        bytes.resize(layout.rootEntries * entryBytes);
        if (!m_volume->read(layout.rootOffset, bytes.data(), bytes.size())) {
            throw damagedFolder(folder.path);
        }
    } else {
        const qsizetype limit = std::max<qint64>(1, maxFolderBytes / layout.clusterBytes);
        // Asks for one cluster more than allowed, so that a chain of just the limit can be told
        // from one that goes on.
        const std::optional<QList<quint32>> clusters = m_volume->chain(folder.cluster, limit + 1);
        if (!clusters || clusters->size() > limit) {
            throw damagedFolder(folder.path);
        }
        // The length of the chain is the only measure of a folder's size here; the entries end at
        // a zero byte or with the last cluster.
        bytes.resize(clusters->size() * layout.clusterBytes);
        for (qsizetype i = 0; i < clusters->size(); ++i) {
            if (!m_volume->read(m_volume->clusterOffset(clusters->at(i)), bytes.data() + i * layout.clusterBytes,
                                layout.clusterBytes)) {
                throw damagedFolder(folder.path);
            }
        }
    }

    QList<Entry> entries;
    QSet<QString> names; // lookups ignore letter case, so names that differ only in case are twins
    for (qsizetype at = 0; at + entryBytes <= bytes.size(); at += entryBytes) {
        const QByteArrayView raw = QByteArrayView(bytes).sliced(at, entryBytes);
        const uchar attributes = uchar(raw[11]);
        if (raw[0] == 0x00) {
            break; // no entry was ever written from here on
        }
        const QByteArrayView stored = raw.first(11);
        // Tested on the raw bytes, before shortName turns a leading 0x05 into 0xE5, which would
        // make a live entry look deleted. The mask leaves the two top attribute bits out of the
        // long-name test.
        if (uchar(raw[0]) == 0xE5 || (attributes & 0x3F) == LongNamePart || stored == dotName || stored == dotDotName) {
            continue;
        }
        Entry entry;
        const bool label = attributes & VolumeLabel;
        entry.entry.name = shortName(stored.toByteArray(), label);
        // DOS never writes names that would break a path (slashes, nothing) nor two entries of one
        // name; a walk could go round in circles on them.
        const QString &name = entry.entry.name;
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\')) {
            throw damagedFolder(folder.path);
        }
        // Labels stay out of the set because lookups skip them: a disk labelled GAMES may well
        // have a folder GAMES.
        if (!label) {
            const QString key = name.toCaseFolded();
            if (names.contains(key)) {
                throw damagedFolder(folder.path);
            }
            names.insert(key);
        }
        entry.entry.folder = !label && (attributes & Directory);
        entry.entry.size = entry.entry.folder || label ? 0 : qFromLittleEndian<quint32>(raw.data() + 28);
        entry.entry.modified =
            dosTime(qFromLittleEndian<quint16>(raw.data() + 24), qFromLittleEndian<quint16>(raw.data() + 22));
        entry.entry.hidden = attributes & Hidden;
        entry.entry.system = attributes & System;
        entry.entry.volumeLabel = label;
        entry.cluster = qFromLittleEndian<quint16>(raw.data() + 26);
        // Only FAT32 keeps the upper half of the cluster number here: 0x0001 above 0x0002 makes
        // cluster 65538. On the other types these two bytes are not part of the number and must
        // not be mixed in.
        if (layout.fatBits == 32) {
            entry.cluster |= quint32(qFromLittleEndian<quint16>(raw.data() + 20)) << 16;
        }
        // Follows the chain of each file with data, so it is done only for a disk that has bad
        // sectors. A broken chain counts as none here, which keeps the folder listable; the error
        // comes when that file is opened.
        if (!entry.entry.folder && !label && entry.entry.size > 0 && m_volume->disk().hasBadSectors()) {
            entry.entry.badSectors = m_volume->badSectors(fileClusters(entry).value_or(QList<quint32>()));
        }
        entries.append(entry);
    }
    return entries;
}

MediumError FatImage::damagedFolder(const QString &path) const
{
    return damagedImageFolder(path, m_volume->name());
}

namespace {

// Tells why a file failed to open as FAT by looking at its head again. True only when no FAT
// layout reads and the head shows another known kind; a file that cannot be opened gives false, as
// does one with a good layout that failed later, such as an image cut short.
bool holdsUnreadVolume(const QString &file)
{
    const std::unique_ptr<QFile> device = openNativeFile(file);
    if (!device) {
        return false;
    }
    const QByteArray head = device->read(fatHeadBytes);
    return !readFatLayout(head, device->size()) && !unreadVolumeKind(head).isEmpty();
}

} // namespace

namespace {

OpenedMedium openedFat(std::unique_ptr<FatImage> image)
{
    // Both figures are taken before the image is moved into the result.
    const qint64 freeBytes = image->freeKB() * 1024;
    const auto driveType = qint16(image->driveType());
    return OpenedMedium{std::move(image), freeBytes, driveType, {}, {}};
}

} // namespace

std::optional<OpenedMedium> openFatImage(const QString &file)
{
    static const QStringList imageSuffixes{QStringLiteral("img"), QStringLiteral("ima"), QStringLiteral("vfd"),
                                           QStringLiteral("flp"), QStringLiteral("dsk")};
    const auto opened = [&file] { return openedFat(std::make_unique<FatImage>(file)); };
    // The name promises a diskette image, so an error goes straight to the caller instead of
    // leaving the file to other readers.
    if (imageSuffixes.contains(QFileInfo(file).suffix(), Qt::CaseInsensitive)) {
        return opened();
    }
    try {
        return opened();
    } catch (const MediumError &) {
        if (holdsUnreadVolume(file)) {
            throw; // a volume, of a kind that is not read: the error says which
        }
        return std::nullopt; // some other kind of file
    }
}

std::optional<OpenedMedium> openFatDisk(const std::shared_ptr<LogicalDisk> &disk)
{
    const QByteArray head = readFatHead(*disk);
    // Looking at the head first separates "not FAT" from "damaged FAT": once a layout reads, the
    // disk is taken as FAT, and an error from the constructor, such as an unreadable allocation
    // table, reaches the caller.
    if (!readFatLayout(head, disk->size())) {
        if (const QString kind = unreadVolumeKind(head); !kind.isEmpty()) {
            throw MediumError(QStringLiteral("%1 holds %2, which Voldex does not read.").arg(disk->name(), kind));
        }
        return std::nullopt;
    }
    return openedFat(std::make_unique<FatImage>(disk));
}
