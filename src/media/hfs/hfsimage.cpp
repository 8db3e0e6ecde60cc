/*
 * Serves a Mac HFS volume image as a medium. The constructor checks the volume's MDB, reads the
 * whole catalog and groups its records by parent folder ID; list and open then answer from that
 * map, going back to the image only for a file's bytes. Both resolve folder paths through
 * findFolder, which walks down from the root. openHfsImage decides whether a file belongs here at
 * all and returns nothing when it does not.
 */
#include "media/hfs/hfsimage.h"

#include "media/pathnames.h"
#include "platform/imagefile.h"

#include <QFileInfo>
#include <QSet>

namespace {

const quint32 rootFolder = 2;

// Empty when the read fails, so callers get a whole block or no bytes.
QByteArray readMdb(ImageBytes &image)
{
    QByteArray mdb(hfsMdbBytes, '\0');
    return image.read(hfsMdbOffset, mdb.data(), mdb.size()) ? mdb : QByteArray();
}

} // namespace

HfsImage::HfsImage(const QString &imagePath)
    : HfsImage(deviceBytes(openImageFile(imagePath)), imagePath)
{}

HfsImage::HfsImage(std::unique_ptr<ImageBytes> image, const QString &name)
    : m_image(std::move(image))
    , m_name(name)
{
    const std::optional<HfsVolume> volume = readHfsVolume(readMdb(*m_image), m_image->size());
    if (!volume) {
        throw MediumError(QStringLiteral("%1 is not an HFS volume image.").arg(m_name));
    }
    m_volume = *volume;
    m_capacity = m_image->size();
    const auto damaged = [this](const QString &problem) {
        return MediumError(QStringLiteral("The catalog of %1 is damaged: %2.").arg(m_name, problem));
    };
    const QByteArray catalog = readHfsFork(*m_image, m_volume, m_volume.catalogExtents, m_volume.catalogBytes, damaged);
    // Children keep their catalog order. Records under a parent that no walk from the root reaches
    // stay in the map unseen.
    for (const HfsRecord &record : readHfsCatalog(catalog, damaged)) {
        m_children[record.parent].append(record);
    }
}

HfsImage::~HfsImage() = default;

QList<MediumEntry> HfsImage::list(const QString &folder)
{
    const auto [id, path] = findFolder(folder);
    m_listedFolders.enter(id, path, m_name);
    QList<MediumEntry> entries;
    if (id == rootFolder) {
        entries.append(volumeLabelEntry(m_volume.name));
    }
    QSet<QString> names; // HFS ignores letter case: names alike but for it are one name twice
    for (const HfsRecord &record : m_children.value(id)) {
        const QString key = record.name.toCaseFolded();
        // One clash fails the whole listing: "Read Me" and "READ ME" fold to the same key.
        if (names.contains(key)) {
            throw damagedImageFolder(path, m_name);
        }
        names.insert(key);
        MediumEntry entry;
        entry.name = record.name;
        entry.folder = record.folder;
        // Both forks count here, but open gives the data fork alone: 1000 data and 500 resource
        // bytes list as 1500 and read as 1000.
        entry.size = record.dataBytes + record.resourceBytes;
        entry.modified = record.modified;
        entries.append(entry);
    }
    return entries;
}

std::unique_ptr<QIODevice> HfsImage::open(const QString &path)
{
    // An HFS name may itself contain "/", so "a/b/c" can be "c" in "a/b" or "b/c" in "a".
    for (const auto &[folderPath, name] : folderAndNameSplits(path)) {
        quint32 folder = rootFolder;
        if (!folderPath.isEmpty()) {
            try {
                folder = findFolder(folderPath).first;
            } catch (const MediumError &) {
                // A split whose folder is not found rules out only that split; another may still
                // fit.
                continue;
            }
        }
        for (const HfsRecord &record : m_children.value(folder)) {
            if (!record.folder && record.name == name) {
                // The fork is read in full before anything is returned, so damage throws here and
                // not during later reads.
                const QByteArray data =
                    readHfsFork(*m_image, m_volume, record.dataExtents, record.dataBytes,
                                [&](const QString &problem) { return damagedFileError(m_name, path, problem); });
                return memoryFile(data);
            }
        }
    }
    throw MediumError(QStringLiteral("%1 has no file %2.").arg(m_name, path));
}

VolumeIdentity HfsImage::volumeIdentity()
{
    // The creation time serves as the serial, padded to eight digits: 0xB1C2D gives "000B1C2D".
    return {m_volume.name, QStringLiteral("%1").arg(m_volume.created, 8, 16, QLatin1Char('0')).toUpper()};
}

// Looks at the MDB alone; the constructor can still throw over the catalog.
bool HfsImage::holdsVolume(ImageBytes &image)
{
    return readHfsVolume(readMdb(image), image.size()).has_value();
}

std::pair<quint32, QString> HfsImage::findFolder(const QString &path) const
{
    quint32 id = rootFolder;
    QString walked;
    QStringView rest = path;
    while (!rest.isEmpty()) {
        const QList<HfsRecord> children = m_children.value(id);
        QStringList folders;
        for (const HfsRecord &record : children) {
            // Files leave an empty placeholder, so that an index into folders is also one into
            // children.
            folders.append(record.folder ? record.name : QString());
        }
        const qsizetype found = leadingName(rest, folders);
        if (found < 0) {
            throw noFolderError(m_name, path);
        }
        const HfsRecord *next = &children.at(found);
        walked = walked.isEmpty() ? next->name : walked + u'/' + next->name;
        // Drops the name and the "/" after it; the last name has none, hence the minimum. At least
        // one character goes each time, so the walk ends even if folders form a loop.
        rest = rest.sliced(std::min(rest.size(), next->name.size() + 1));
        id = next->id;
    }
    return {id, walked};
}

// 819200 bytes give "800 KB"; above 2880 KB the size is rounded to the nearest whole 1024 * 1024
// bytes.
QString macCapacityText(qint64 bytes)
{
    const qint64 kilobytes = bytes / 1024;
    if (kilobytes < 1000) {
        return QStringLiteral("%1 KB").arg(kilobytes);
    }
    if (kilobytes <= 2880) {
        return QStringLiteral("%1 MB").arg(double(kilobytes) / 1000, 0, 'f', 2); // 1440 KB is "1.44 MB"
    }
    return QStringLiteral("%1 MB").arg((bytes + 512 * 1024) / (1024 * 1024));
}

std::optional<OpenedMedium> openHfsImage(const QString &file)
{
    // The suffix "hfs" skips the probing, so a file so named that holds no volume throws from the
    // constructor instead of being passed over.
    if (QFileInfo(file).suffix().compare(QLatin1String("hfs"), Qt::CaseInsensitive) != 0) {
        std::unique_ptr<ImageBytes> bytes;
        try {
            bytes = deviceBytes(openImageFile(file));
        } catch (const MediumError &) {
            return std::nullopt; // a file that cannot be read is left to the others to explain
        }
        if (isHfsPlus(readMdb(*bytes))) {
            throw MediumError(QStringLiteral("%1 holds an HFS Plus volume, which Voldex does not read.").arg(file));
        }
        if (!HfsImage::holdsVolume(*bytes)) {
            return std::nullopt;
        }
    }
    auto image = std::make_unique<HfsImage>(file);
    // Both figures are taken before the return moves the image away.
    const qint64 freeBytes = qint64(image->volume().freeBlocks) * image->volume().blockBytes;
    const QString capacity = macCapacityText(image->capacity());
    return OpenedMedium{std::move(image), freeBytes, 0, QStringLiteral("Mac HFS"), capacity};
}
