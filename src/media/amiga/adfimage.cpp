/*
 * Reads Amiga diskette images and presents them as folders and files. The constructor checks size
 * and boot block and keeps the root block in memory, from which path lookups start. findFolder
 * walks a path one folder at a time, readFolder follows the hash chains of one folder, and open
 * gathers a file's data blocks through its header and extension blocks. They fetch blocks through
 * block(), which checks the range and, if asked, the checksum. Damage is thrown as MediumError,
 * and block numbers already visited are remembered so that looping links end in an error.
 */
#include "media/amiga/adfimage.h"

#include "media/pathnames.h"
#include "platform/imagefile.h"

#include <QSet>
#include <QtEndian>

// An entry of a folder and its header block.
struct AdfImage::Entry
{
    MediumEntry entry;
    quint32 header = 0;
};

namespace {

constexpr qint64 blockBytes = 512;
constexpr qsizetype tableEntries = 72; // of a folder's hash table and a file's block list
// A byte offset: 72 longs from 24 on end at 312, or 0x138, where the root block has its bitmap
// flag.
constexpr qsizetype tableAt = 0x18;

// The kinds of blocks (the first long) and of headers (the last).
constexpr quint32 headerBlock = 2;
constexpr quint32 dataBlock = 8;
constexpr quint32 listBlock = 16;
constexpr qint32 rootHeader = 1;
constexpr qint32 folderHeader = 2;
// Stored as 0xFFFFFFFD, so the last long is cast to qint32 before it is compared.
constexpr qint32 fileHeader = -3;

quint32 be32(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

// A name or comment: a length byte, then ISO-8859-1 characters.
QString latin1Text(QByteArrayView block, qsizetype at, qsizetype most)
{
    // The cast to uchar keeps a length byte above 127 from turning negative, and most holds the
    // text to its field: a length byte of 200 in a name yields 30 characters.
    return QString::fromLatin1(block.sliced(at + 1, std::min<qsizetype>(uchar(block[at]), most)));
}

// Days since 1978 began, minutes since midnight and ticks of 1/50 second, as local time.
QDateTime amigaTime(QByteArrayView block, qsizetype at)
{
    const quint32 days = be32(block, at);
    const quint32 minutes = be32(block, at + 4);
    const quint32 ticks = be32(block, at + 8);
    // Values out of range give an invalid time instead of a made-up one. In range, 365 days, 90
    // minutes and 100 ticks are 1 January 1979, 01:30:02.
    if (days > 100000 || minutes >= 24 * 60 || ticks >= 60 * 50) {
        return {};
    }
    return QDateTime(QDate(1978, 1, 1).addDays(days), QTime(0, 0).addSecs(minutes * 60 + ticks / 50));
}

bool checksumHolds(QByteArrayView block)
{
    quint32 sum = 0;
    // One of the 128 longs is the checksum, chosen so that all of them add up to zero; the
    // unsigned sum is meant to wrap.
    for (qsizetype at = 0; at < blockBytes; at += 4) {
        sum += be32(block, at);
    }
    return sum == 0;
}

} // namespace

AdfImage::AdfImage(const QString &imagePath)
    : AdfImage(deviceBytes(openImageFile(imagePath)), imagePath)
{}

AdfImage::AdfImage(std::unique_ptr<ImageBytes> image, const QString &name)
    : m_image(std::move(image))
    , m_name(name)
{
    // Comes first because the rest relies on it: with 1760 or 3520 blocks the count fits an int,
    // and the root at 880 or 1760 lies inside the image.
    if (!holdsDisk(*m_image)) {
        throw MediumError(QStringLiteral("%1 is not an Amiga diskette image.").arg(m_name));
    }
    m_blocks = int(m_image->size() / blockBytes);
    QByteArray boot(4, '\0');
    m_image->read(0, boot.data(), boot.size());
    m_flags = uchar(boot[3]);
    // The root lies in the middle of the disk, whatever the boot block says (DOS ignores it too).
    m_root = block(quint32(m_blocks / 2), QStringLiteral("root block"));
    if (qint32(be32(m_root, blockBytes - 4)) != rootHeader || be32(m_root, 0x0C) != tableEntries) {
        throw MediumError(QStringLiteral("The root block of %1 is damaged.").arg(m_name));
    }
    // Needs both m_blocks and m_root, so it comes after them.
    m_freeBlocks = countFreeBlocks();
}

AdfImage::~AdfImage() = default;

QList<MediumEntry> AdfImage::list(const QString &folder)
{
    const auto [header, path] = findFolder(folder);
    m_listedFolders.enter(header, path, m_name);
    QList<MediumEntry> entries;
    if (path.isEmpty()) {
        entries.append(volumeLabelEntry(latin1Text(m_root, 0x1B0, 30)));
    }
    for (const Entry &entry : readFolder(header, path)) {
        entries.append(entry.entry);
    }
    return entries;
}

std::unique_ptr<QIODevice> AdfImage::open(const QString &path)
{
    const auto damaged = [&](const QString &problem) { return damagedFileError(m_name, path, problem); };
    for (const auto &split : folderAndNameSplits(path)) {
        // A plain reference, as clang 14's lambdas cannot capture a structured binding.
        const QString &name = split.second;
        QList<Entry> entries;
        try {
            const auto [header, folder] = findFolder(split.first);
            entries = readFolder(header, folder);
        } catch (const MediumError &) {
            // A folder that is not there or cannot be read rules out this split alone; when no
            // split fits, the error at the end says the file is missing.
            continue;
        }
        // The letter case must match here, although readFolder takes names that differ only in
        // case for duplicates.
        const auto file = std::find_if(entries.cbegin(), entries.cend(),
                                       [&](const Entry &e) { return !e.entry.folder && e.entry.name == name; });
        if (file == entries.cend()) {
            continue;
        }
        const bool ffs = fastFileSystem();
        // Without the fast file system each data block begins with a header of 24 bytes, which
        // leaves 488 for the file.
        const qint64 payload = ffs ? blockBytes : blockBytes - 24;
        const qint64 size = file->entry.size;
        // Bounds the recorded size before any data is gathered: 1760 blocks of 488 bytes hold at
        // most 858880.
        if (size > qint64(m_blocks) * payload) {
            throw damaged(QStringLiteral("its size is larger than the disk"));
        }
        QByteArray contents;
        QSet<quint32> visited;
        // The data blocks are listed from the table's end, 72 a block: in the header, then in each
        // extension block it leads to.
        for (QByteArray list = block(file->header, QStringLiteral("file header")); contents.size() < size;) {
            const qsizetype count = std::min<qsizetype>(be32(list, 0x08), tableEntries);
            for (qsizetype i = 0; i < count && contents.size() < size; ++i) {
                // For i = 0 this reads offset 24 + 71 * 4 = 308, the table's last long, and for i
                // = 71 offset 24, its first.
                const quint32 number = be32(list, tableAt + (tableEntries - 1 - i) * 4);
                if (visited.contains(number)) {
                    throw damaged(QStringLiteral("block %1 is listed twice").arg(number));
                }
                visited.insert(number);
                // Data blocks of the fast file system carry no checksum; the empty description
                // makes block() skip that check.
                const QByteArray data = ffs ? block(number, QString()) : block(number, QStringLiteral("data block"));
                // The last block gives just the rest: 1000 bytes at 488 a block are taken as 488,
                // 488 and 24.
                const qint64 take = std::min(size - contents.size(), payload);
                if (!ffs && be32(data, 0) != dataBlock) {
                    throw damaged(QStringLiteral("data block %1 is none").arg(number));
                }
                if (!ffs && be32(data, 0x0C) < take) {
                    throw damaged(QStringLiteral("its blocks end before its size"));
                }
                contents.append(data.sliced(ffs ? 0 : 24, take));
            }
            const quint32 next = be32(list, blockBytes - 8);
            // The file's size decides when reading stops. While bytes are lacking, a link of 0
            // means the list ended too soon, and a block seen before would lead round in a circle.
            if (contents.size() < size && (next == 0 || visited.contains(next))) {
                throw damaged(QStringLiteral("its blocks end before its size"));
            }
            if (contents.size() < size) {
                visited.insert(next);
                list = block(next, QStringLiteral("extension block"));
                if (be32(list, 0) != listBlock) {
                    throw damaged(QStringLiteral("block %1 is no extension block").arg(next));
                }
            }
        }
        return memoryFile(contents);
    }
    throw MediumError(QStringLiteral("%1 has no file %2.").arg(m_name, path));
}

VolumeIdentity AdfImage::volumeIdentity()
{
    // The root's creation time as three padded hexadecimal numbers serves as the serial: 8035
    // days, 615 minutes and 150 ticks give 1F63-267-096.
    const QString made = QStringLiteral("%1-%2-%3")
                             .arg(be32(m_root, 0x1E4), 4, 16, QLatin1Char('0'))
                             .arg(be32(m_root, 0x1E8), 3, 16, QLatin1Char('0'))
                             .arg(be32(m_root, 0x1EC), 3, 16, QLatin1Char('0'));
    return {latin1Text(m_root, 0x1B0, 30), made.toUpper()};
}

bool AdfImage::holdsDisk(ImageBytes &image)
{
    if (image.size() != 1760 * blockBytes && image.size() != 3520 * blockBytes) {
        return false;
    }
    QByteArray boot(4, '\0');
    return image.read(0, boot.data(), boot.size()) && boot.startsWith("DOS") && uchar(boot[3]) <= 7;
}

QByteArray AdfImage::block(quint32 number, const QString &what)
{
    QByteArray bytes(blockBytes, '\0');
    // Blocks 0 and 1 are the boot block, where no link may lead; a link of 0 is turned away by the
    // same test.
    if (number < 2 || number >= quint32(m_blocks) || !m_image->read(number * blockBytes, bytes.data(), blockBytes)) {
        throw MediumError(QStringLiteral("%1 is damaged: block %2 lies outside the disk.").arg(m_name).arg(number));
    }
    if (!what.isEmpty() && !checksumHolds(bytes)) {
        throw MediumError(
            QStringLiteral("%1 is damaged: the checksum of its %2 %3 is wrong.").arg(m_name, what).arg(number));
    }
    return bytes;
}

QList<AdfImage::Entry> AdfImage::readFolder(quint32 header, const QString &path)
{
    // The constructor has already read and checked the root, so it is not read again.
    const QByteArray folder = header == quint32(m_blocks / 2) ? m_root : block(header, QStringLiteral("folder"));
    QList<Entry> entries;
    QSet<quint32> visited;
    QSet<QString> names; // AmigaDOS ignores letter case: names alike but for it are one name twice
    for (qsizetype slot = 0; slot < tableEntries; ++slot) {
        // Each slot starts a chain of the entries whose names hash to it.
        for (quint32 next = be32(folder, tableAt + slot * 4); next != 0;) {
            // The set spans all slots, so chains that run into one another are caught as well as a
            // chain that loops.
            if (visited.contains(next)) {
                throw damagedImageFolder(path, m_name);
            }
            visited.insert(next);
            const QByteArray entry = block(next, QStringLiteral("entry"));
            const auto kind = qint32(be32(entry, blockBytes - 4));
            // The long at 500 names the parent, so an entry must point back to the folder whose
            // chain led to it.
            if (be32(entry, 0) != headerBlock || be32(entry, blockBytes - 12) != header) {
                throw damagedImageFolder(path, m_name);
            }
            // Other kinds, such as links, are left out of the listing, but the chain is still
            // followed past them.
            if (kind == folderHeader || kind == fileHeader) {
                Entry found;
                found.header = next;
                found.entry.name = latin1Text(entry, 0x1B0, 30);
                found.entry.folder = kind == folderHeader;
                found.entry.size = found.entry.folder ? 0 : be32(entry, 0x144);
                found.entry.modified = amigaTime(entry, 0x1A4);
                found.entry.comment = latin1Text(entry, 0x148, 79);
                const QString key = found.entry.name.toCaseFolded();
                if (found.entry.name.isEmpty() || names.contains(key)) {
                    throw damagedImageFolder(path, m_name);
                }
                names.insert(key);
                entries.append(found);
            }
            next = be32(entry, blockBytes - 16);
        }
    }
    return entries;
}

std::pair<quint32, QString> AdfImage::findFolder(const QString &path)
{
    quint32 header = quint32(m_blocks / 2);
    QString walked;
    QStringView rest = path;
    while (!rest.isEmpty()) {
        const QList<Entry> entries = readFolder(header, walked);
        QStringList folders;
        for (const Entry &entry : entries) {
            // A file leaves an empty string in its place, so that an index into folders is also
            // the index into entries.
            folders.append(entry.entry.folder ? entry.entry.name : QString());
        }
        const qsizetype found = leadingName(rest, folders);
        if (found < 0) {
            throw noFolderError(m_name, path);
        }
        const QString &name = entries.at(found).entry.name;
        walked = walked.isEmpty() ? name : walked + u'/' + name;
        // Skips the name and the slash after it. The last name has no slash: for "Tools" the cut
        // is at 5, not 6, which would lie past the end.
        rest = rest.sliced(std::min(rest.size(), name.size() + 1));
        header = entries.at(found).header;
    }
    return {header, walked};
}

int AdfImage::countFreeBlocks()
{
    // A valid bitmap (flag -1) in the blocks the root lists, a bit a block from block 2, set
    // where the block is free, 127 longs a bitmap block after its checksum.
    if (be32(m_root, 0x138) != 0xFFFFFFFF) {
        return 0;
    }
    int free = 0;
    int bit = 0;
    // Blocks 0 and 1 have no bit, so 1758 or 3518 bits count. One bitmap block holds 127 * 32 =
    // 4064, enough for either size.
    for (qsizetype page = 0; page < 25 && bit < m_blocks - 2; ++page) {
        QByteArray map;
        try {
            map = block(be32(m_root, 0x13C + page * 4), QStringLiteral("bitmap block"));
        } catch (const MediumError &) {
            // An unreadable bitmap costs the free space figure, not the access to the disk's
            // files.
            return 0;
        }
        for (qsizetype word = 1; word < 128 && bit < m_blocks - 2; ++word) {
            const quint32 bits = be32(map, word * 4);
            for (int i = 0; i < 32 && bit < m_blocks - 2; ++i, ++bit) {
                // The lowest bit comes first: the first long covers blocks 2 to 33.
                free += (bits >> i) & 1;
            }
        }
    }
    return free;
}

std::optional<OpenedMedium> openAdfImage(const QString &file)
{
    if (!takesImage(file, {QStringLiteral("adf")}, AdfImage::holdsDisk)) {
        return std::nullopt;
    }
    // A file turned away above gives nullopt, while one that passes but has a damaged root makes
    // this constructor throw.
    auto image = std::make_unique<AdfImage>(file);
    const bool hd = image->blocks() > 1760;
    // Worked out, like hd, before the image is moved into the result. 100 free blocks come to
    // 51200 bytes with the fast file system and 48800 without.
    const qint64 freeBytes = qint64(image->freeBlocks()) * (image->fastFileSystem() ? 512 : 488);
    return OpenedMedium{std::move(image), freeBytes, 0, hd ? QStringLiteral("Amiga HD") : QStringLiteral("Amiga DD"),
                        hd ? QStringLiteral("1.76 MB") : QStringLiteral("880 KB")};
}
