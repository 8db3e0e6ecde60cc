/*
 * Reads CP/M disk images, offering each user area as a folder such as "0:". The constructor picks
 * the layout whose directory makes sense and joins the directory's entries into files; listing
 * then works from memory, while a file's blocks are read from the image when it is opened. Since
 * the constructor throws when no layout fits, openCpmImage() first tests the image with the same
 * directory check.
 */
#include "media/cpm/cpmimage.h"

#include "media/imagefolders.h"
#include "platform/imagefile.h"

#include <QSet>
#include <QtEndian>

// One directory entry of a file: its extent number and the blocks it lists.
struct CpmImage::Extent
{
    // At first the 16 KB extent the entry ends in; the constructor then divides it into the
    // entry's place in the file, counted from 0, which open() relies on.
    int number = 0;
    QList<int> blocks;
};

// One name in one user area, joined from all its directory entries.
struct CpmImage::File
{
    MediumEntry entry;
    QList<Extent> extents;
};

namespace {

constexpr qsizetype entryBytes = 32;
// Also the byte a freshly formatted disk is filled with, so a blank directory reads as all unused.
constexpr uchar unused = 0xE5;
constexpr uchar labelEntry = 0x20;
constexpr qint64 recordBytes = 128;

// Bit 7 of a name's bytes carries file attributes, so it is masked off; the blanks that pad the
// name are trimmed.
QString storedName(QByteArrayView raw, qsizetype at, qsizetype length)
{
    QString name;
    for (const char byte : raw.sliced(at, length)) {
        name.append(QChar(uchar(byte) & 0x7F));
    }
    return name.trimmed();
}

// The directory as a format reads it: its entries' bytes, or nothing when an entry in use is
// not one CP/M writes (a user area past 15 that is no CP/M 3 label, date or password entry, a
// name of control characters, an extent or a block beyond the disk's).
std::optional<QByteArray> readDirectory(ImageBytes &image, const CpmFormat &format)
{
    // The directory starts at logical sector 0 of the data area. Its size must be a multiple of
    // the sector size, or the last read would run past the buffer.
    QByteArray directory(format.directoryEntries * entryBytes, '\0');
    const int perSector = format.sectorBytes;
    for (qsizetype at = 0; at < directory.size(); at += perSector) {
        if (!image.read(format.sectorOffset(at / perSector), directory.data() + at, perSector)) {
            return std::nullopt;
        }
    }
    for (qsizetype at = 0; at < directory.size(); at += entryBytes) {
        const QByteArrayView raw = QByteArrayView(directory).sliced(at, entryBytes);
        const auto user = uchar(raw[0]);
        if (user == unused || (format.cpm3 && user >= 0x10 && user <= 0x21)) {
            continue;
        }
        if (user > 15) {
            return std::nullopt;
        }
        for (const char byte : raw.sliced(1, 11)) {
            if ((uchar(byte) & 0x7F) < 0x20) {
                return std::nullopt;
            }
        }
        // An entry's last extent holds at most 0x80 records of 128 bytes, which make 16 KB.
        if (uchar(raw[12]) > 31 || uchar(raw[15]) > 0x80) {
            return std::nullopt;
        }
        // The 16 bytes hold eight two-byte numbers or sixteen one-byte ones; 0, an empty slot,
        // passes.
        for (qsizetype b = 16; b < 32; b += format.wideBlockNumbers() ? 2 : 1) {
            const int block = format.wideBlockNumbers() ? qFromLittleEndian<quint16>(raw.data() + b) : uchar(raw[b]);
            if (block >= format.blocks()) {
                return std::nullopt;
            }
        }
    }
    return directory;
}

} // namespace

CpmImage::CpmImage(const QString &imagePath)
    : CpmImage(deviceBytes(openImageFile(imagePath)), imagePath)
{}

CpmImage::CpmImage(std::unique_ptr<ImageBytes> image, const QString &name)
    : m_image(std::move(image))
    , m_name(name)
{
    // Of the formats whose directories read, the one that finds the most files in use.
    std::optional<QByteArray> directory;
    // Below zero, so that a disk without files still gets a format.
    int bestCount = -1;
    for (const CpmFormat *format : cpmFormatsOfSize(m_image->size())) {
        if (const std::optional<QByteArray> read = readDirectory(*m_image, *format)) {
            int count = 0;
            for (qsizetype at = 0; at < read->size(); at += entryBytes) {
                // Counts entries, not files: a long file adds one for each of its entries.
                count += uchar(read->at(at)) <= 15 ? 1 : 0;
            }
            // On a tie the earlier format in the table stays.
            if (count > bestCount) {
                bestCount = count;
                directory = read;
                m_format = format;
            }
        }
    }
    if (!m_format) {
        throw MediumError(QStringLiteral("%1 is not a CP/M disk image of a format Voldex knows.").arg(m_name));
    }
    const bool wide = m_format->wideBlockNumbers();
    // Sixteen 1 KB blocks make one 16 KB extent, sixteen 2 KB blocks two, eight wide 2 KB blocks
    // one. A format with 1 KB blocks must not exceed 256 blocks, as this would become 0 and is a
    // divisor below.
    const int extentsPerEntry = m_format->blockBytes / (wide ? 2048 : 1024);
    QSet<int> used;
    // Keyed by user area too, as two areas may hold files of the same name.
    QMap<std::pair<int, QString>, File> files;
    for (qsizetype at = 0; at < directory->size(); at += entryBytes) {
        const QByteArrayView raw = QByteArrayView(*directory).sliced(at, entryBytes);
        const auto user = uchar(raw[0]);
        // Must come before the test below, which skips the label along with the other entries that
        // are no files.
        if (user == labelEntry) {
            m_label = storedName(raw, 1, 11);
        }
        if (user > 15) {
            continue;
        }
        const QString base = storedName(raw, 1, 8);
        const QString extension = storedName(raw, 9, 3);
        File &file = files[{user, extension.isEmpty() ? base : base + u'.' + extension}];
        file.entry.name = extension.isEmpty() ? base : base + u'.' + extension;
        file.entry.system = uchar(raw[10]) & 0x80;
        Extent extent;
        // EX counts 16 KB extents to 31, S2 the 32s beyond; an entry holds extentsPerEntry of them.
        extent.number = uchar(raw[12]) + 32 * (uchar(raw[14]) & 0x3F);
        for (qsizetype b = 16; b < 32; b += wide ? 2 : 1) {
            // Block 0 belongs to the directory, so a 0 here marks an unused slot.
            if (const int block = wide ? qFromLittleEndian<quint16>(raw.data() + b) : uchar(raw[b]); block != 0) {
                extent.blocks.append(block);
                used.insert(block);
            }
        }
        // The records of the entry's last extent; CP/M 3 counts the bytes of the last one in S1.
        const qint64 records = qint64(extent.number) * 128 + uchar(raw[15]);
        const int lastBytes = uchar(raw[13]);
        // Extent 1 with 5 records gives 133 records, 17,024 bytes; if S1 is 10, the last record
        // counts 10 bytes and the size is 132 * 128 + 10 = 16,906.
        const qint64 size =
            lastBytes > 0 && records > 0 ? (records - 1) * recordBytes + lastBytes : records * recordBytes;
        // Entries may stand in any order, so the furthest end seen is the size.
        file.entry.size = std::max(file.entry.size, size);
        // Only after the size is worked out, which needs the undivided number. With two extents an
        // entry, 3 becomes 1, the file's second entry.
        extent.number /= extentsPerEntry;
        file.extents.append(extent);
    }
    for (File &file : files) {
        std::sort(file.extents.begin(), file.extents.end(),
                  [](const Extent &a, const Extent &b) { return a.number < b.number; });
    }
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        m_users[file.key().first].append(file.value());
    }
    m_usedBlocks = int(used.size());
}

// Defined here, where File and Extent are complete types.
CpmImage::~CpmImage() = default;

QList<MediumEntry> CpmImage::list(const QString &folder)
{
    QList<MediumEntry> entries;
    if (folder.isEmpty()) {
        if (!m_label.isEmpty()) {
            entries.append(volumeLabelEntry(m_label));
        }
        for (auto user = m_users.cbegin(); user != m_users.cend(); ++user) {
            MediumEntry area;
            area.name = QStringLiteral("%1:").arg(user.key());
            area.folder = true;
            entries.append(area);
        }
        return entries;
    }
    // toInt() gives 0 for text that is no number, so the name is built again from the key and
    // compared; otherwise "x:" would open area 0.
    const auto user = m_users.constFind(folder.chopped(folder.endsWith(u':') ? 1 : 0).toInt());
    if (!folder.endsWith(u':') || user == m_users.cend() || QStringLiteral("%1:").arg(user.key()) != folder) {
        throw noFolderError(m_name, folder);
    }
    for (const File &file : *user) {
        entries.append(file.entry);
    }
    return entries;
}

std::unique_ptr<QIODevice> CpmImage::open(const QString &path)
{
    const QString folder = path.section(u'/', 0, 0);
    // All that follows the first slash, as a CP/M name may itself contain one.
    const QString name = path.section(u'/', 1);
    const auto user = m_users.constFind(folder.chopped(1).toInt());
    const File *file = nullptr;
    if (user != m_users.cend() && QStringLiteral("%1:").arg(user.key()) == folder) {
        for (const File &candidate : *user) {
            file = candidate.entry.name == name ? &candidate : file;
        }
    }
    if (!file) {
        throw MediumError(QStringLiteral("%1 has no file %2.").arg(m_name, path));
    }
    const auto damaged = [&](const QString &problem) { return damagedFileError(m_name, path, problem); };
    const qint64 blockBytes = m_format->blockBytes;
    const qint64 perSector = m_format->sectorBytes;
    const qint64 entryBlocks = m_format->wideBlockNumbers() ? 8 : 16;
    QByteArray contents;
    for (qsizetype i = 0; i < file->extents.size() && contents.size() < file->entry.size; ++i) {
        const Extent &extent = file->extents.at(i);
        // The extents are sorted, so a gap or a repeated number shows up as a mismatch here.
        if (extent.number != i) {
            throw damaged(QStringLiteral("its extent %1 is missing").arg(i));
        }
        for (const int block : extent.blocks) {
            const qsizetype at = contents.size();
            contents.resize(at + blockBytes);
            for (qint64 sector = 0; sector < blockBytes / perSector; ++sector) {
                // Blocks count from the start of the data area: with 1 KB blocks and 512-byte
                // sectors, block 5 is logical sectors 10 and 11.
                const qint64 logical = block * (blockBytes / perSector) + sector;
                if (!m_image->read(m_format->sectorOffset(logical), contents.data() + at + sector * perSector,
                                   perSector)) {
                    throw damaged(QStringLiteral("block %1 lies outside the disk").arg(block));
                }
            }
        }
        // A full entry leaves no block unused; a shorter one ends the file.
        if (extent.blocks.size() < entryBlocks && i + 1 < file->extents.size()) {
            throw damaged(QStringLiteral("its extent %1 is cut short").arg(i));
        }
    }
    if (contents.size() < file->entry.size) {
        throw damaged(QStringLiteral("its blocks end before its size"));
    }
    // Whole blocks were read, but the file may end inside the last one.
    contents.truncate(file->entry.size);
    return memoryFile(contents);
}

qint64 CpmImage::freeBytes() const
{
    // Counts a block once even if several entries list it, as the constructor gathers them in a
    // set.
    return qint64(m_format->blocks() - m_format->directoryBlocks() - m_usedBlocks) * m_format->blockBytes;
}

qint64 CpmImage::capacity() const
{
    // For Kaypro II, 195 blocks less 4 for the directory leave 191 KB.
    return qint64(m_format->blocks() - m_format->directoryBlocks()) * m_format->blockBytes;
}

// One readable directory is enough here; choosing among several is left to the constructor.
bool CpmImage::holdsDisk(ImageBytes &image)
{
    for (const CpmFormat *format : cpmFormatsOfSize(image.size())) {
        if (readDirectory(image, *format)) {
            return true;
        }
    }
    return false;
}

std::optional<OpenedMedium> openCpmImage(const QString &file)
{
    if (!takesImage(file, {}, CpmImage::holdsDisk)) {
        return std::nullopt;
    }
    auto image = std::make_unique<CpmImage>(file);
    // Entries can list blocks of the directory's own area, which would be subtracted twice and
    // could take the result below zero.
    const qint64 freeBytes = std::max<qint64>(0, image->freeBytes());
    const QString format = QStringLiteral("CP/M %1").arg(QString::fromLatin1(image->format().name));
    const QString capacity = QStringLiteral("%1 KB").arg(image->capacity() / 1024);
    // The other values are taken from the image beforehand, as it is moved away here.
    return OpenedMedium{std::move(image), freeBytes, 0, format, capacity};
}
