/*
 * Serves the folders and files of a ProDOS volume image by following its 512-byte blocks. The
 * constructor settles the sector order first and the block count next, because block() maps
 * numbers by the one and checks them against the other. list and open resolve a path with
 * findFolder, which descends from the volume directory through readFolder; open then expands the
 * entry's key block into a list of data blocks and joins them in memory. Directory blocks are read
 * again on each call, and m_listedFolders is what listing carries from one call to the next.
 */
#include "media/apple/prodosimage.h"

#include "platform/imagefile.h"

#include <QSet>
#include <QtEndian>

#include <array>

// An entry of a folder and its key block.
struct ProdosImage::Entry
{
    MediumEntry entry;
    int storage = 0;
    // What this block holds depends on storage: the file's data, an index, a master index, or the
    // first block of a subdirectory.
    int keyBlock = 0;
};

namespace {

constexpr qint64 blockBytes = 512;
constexpr qint64 dosDiskBytes = 35 * 16 * 256; // a 5¼ diskette, which either order may hold
constexpr qsizetype entryBytes = 39;
constexpr int entriesPerBlock = 13;
constexpr int volumeDirectory = 2;

// The storage types in an entry's high nibble.
constexpr int seedling = 1;
constexpr int sapling = 2;
constexpr int tree = 3;
constexpr int subdirectory = 0xD;
constexpr int subdirectoryHeader = 0xE;
constexpr int volumeHeader = 0xF;

// The result is 0 to 65535, never negative; the caller must see that two bytes lie at the offset.
int le16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

// The two sectors of a track (in DOS 3.3's order) that hold each of its eight blocks.
constexpr std::array<int, 8> firstHalf = {0, 13, 11, 9, 7, 5, 3, 1};
constexpr std::array<int, 8> secondHalf = {14, 12, 10, 8, 6, 4, 2, 15};

// Does not check the number: block() does so first, and volumeAt asks for the fixed block 2. In
// DOS order that block is track 0, sectors 11 and 10, so its halves come from offsets 2816 and
// 2560.
bool readBlock(ImageBytes &image, bool dosOrder, int number, char *data)
{
    if (!dosOrder) {
        return image.read(number * blockBytes, data, blockBytes);
    }
    const qint64 track = number / 8;
    const auto within = std::size_t(number % 8);
    return image.read((track * 16 + firstHalf[within]) * 256, data, 256) &&
           image.read((track * 16 + secondHalf[within]) * 256, data + 256, 256);
}

// A date and time as ProDOS packs them: year (from 1940 to 2039), month and day in a word, the
// minute and the hour in two bytes. None where it is empty or out of range.
QDateTime prodosTime(QByteArrayView entry, qsizetype at)
{
    // 14 March 1987 is 87 << 9 | 3 << 5 | 14 = 0xAE6E. The year has seven bits, so values from 100
    // to 127 give 2000 to 2027.
    const int date = le16(entry, at);
    const int year = date >> 9;
    const QDate day(year < 40 ? 2000 + year : 1900 + year, (date >> 5) & 0x0F, date & 0x1F);
    const QTime time(uchar(entry[at + 3]) & 0x1F, uchar(entry[at + 2]) & 0x3F);
    if (date == 0 || !day.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(day, time);
}

QString entryName(QByteArrayView entry)
{
    return QString::fromLatin1(entry.sliced(1, uchar(entry[0]) & 0x0F));
}

// Whether the volume directory's key block is a ProDOS one in the order given.
bool volumeAt(ImageBytes &image, bool dosOrder)
{
    QByteArray key(blockBytes, '\0');
    if (!readBlock(image, dosOrder, volumeDirectory, key.data())) {
        return false;
    }
    // The first four bytes of a directory block link to the previous and next blocks; the entries
    // start after them.
    const QByteArrayView header = QByteArrayView(key).sliced(4, entryBytes);
    const int nameLength = uchar(header[0]) & 0x0F;
    // A key block starts its chain, so its back link must be 0. readFolder steps by the fixed
    // entry size and count, so the header has to state the same ones. An image longer than the
    // volume passes, a shorter one does not.
    if (le16(key, 0) != 0 || uchar(header[0]) >> 4 != volumeHeader || nameLength == 0 ||
        uchar(header[31]) != entryBytes || uchar(header[32]) != entriesPerBlock ||
        le16(header, 37) > image.size() / blockBytes) {
        return false;
    }
    for (const char c : header.sliced(1, nameLength)) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.')) {
            return false;
        }
    }
    return true;
}

} // namespace

ProdosImage::ProdosImage(const QString &imagePath)
    : ProdosImage(deviceBytes(openImageFile(imagePath)), imagePath)
{}

ProdosImage::ProdosImage(std::unique_ptr<ImageBytes> image, const QString &name)
    : m_image(std::move(image))
    , m_name(name)
{
    // Block order is tried first; DOS order is considered only at exactly 143360 bytes, the one
    // size for which the sector tables hold.
    if (!volumeAt(*m_image, false)) {
        if (m_image->size() != dosDiskBytes || !volumeAt(*m_image, true)) {
            throw MediumError(QStringLiteral("%1 is not a ProDOS volume image.").arg(m_name));
        }
        m_dosOrder = true;
    }
    QByteArray key(blockBytes, '\0');
    // block() cannot be used yet: m_blocks is still 0 and it would refuse any number.
    readBlock(*m_image, m_dosOrder, volumeDirectory, key.data()); // read once already by volumeAt
    const QByteArrayView header = QByteArrayView(key).sliced(4, entryBytes);
    m_volumeName = entryName(header);
    m_created = prodosTime(header, 24).toString(QStringLiteral("yyyyMMddHHmm"));
    m_blocks = le16(header, 37);
    // The bitmap: a bit a block, the first in each byte's top bit, set where the block is free.
    const int bitmap = le16(header, 35);
    // One bitmap block covers 512 * 8 = 4096 blocks, so a volume of 1600 needs one and a volume of
    // 5000 needs two.
    for (int first = 0; first < m_blocks; first += 4096) {
        QByteArray map;
        try {
            map = block(bitmap + first / 4096);
        } catch (const MediumError &) {
            // A partial count is dropped, and the volume stays readable without its bitmap.
            m_freeBlocks = 0;
            break;
        }
        for (int b = first; b < std::min(m_blocks, first + 4096); ++b) {
            // As first is a multiple of 8, b % 8 is also the bit's place within this map: block 10
            // is byte 1, shifted right by 5.
            m_freeBlocks += (uchar(map[(b - first) / 8]) >> (7 - b % 8)) & 1;
        }
    }
}

ProdosImage::~ProdosImage() = default;

QList<MediumEntry> ProdosImage::list(const QString &folder)
{
    const auto [key, path] = findFolder(folder);
    m_listedFolders.enter(quint64(key), path, m_name);
    QList<MediumEntry> entries;
    if (path.isEmpty()) {
        entries.append(volumeLabelEntry(m_volumeName));
    }
    for (const Entry &entry : readFolder(key, path)) {
        entries.append(entry.entry);
    }
    return entries;
}

std::unique_ptr<QIODevice> ProdosImage::open(const QString &path)
{
    const QString folder = path.contains(u'/') ? path.section(u'/', 0, -2) : QString();
    const QString name = path.section(u'/', -1);
    const auto [key, folderPath] = findFolder(folder);
    const QList<Entry> entries = readFolder(key, folderPath);
    const Entry &file = fileNamed(entries, name, m_name, path);
    const qint64 size = file.entry.size;
    if (size > qint64(m_blocks) * blockBytes) {
        throw MediumError(
            QStringLiteral("The file %1 in %2 is damaged: it is larger than the volume.").arg(path, m_name));
    }
    // The data blocks: the key block itself, those an index block lists, or those of the index
    // blocks a master index lists; a pointer of 0 is a block of zeros never written.
    QList<int> data;
    // Rounded up: 1000 bytes need 2 blocks, 0 bytes none.
    const qint64 needed = (size + blockBytes - 1) / blockBytes;
    // An index block keeps the low bytes of its 256 pointers in the first half and the high bytes
    // in the second: 0x2C at 3 and 0x01 at 259 make block 300. Pointers past the file's size are
    // not followed.
    const auto indexed = [this, &data, needed](int index) {
        const QByteArray pointers = block(index);
        for (int i = 0; i < 256 && data.size() < needed; ++i) {
            data.append(uchar(pointers[i]) | uchar(pointers[256 + i]) << 8);
        }
    };
    if (file.storage == seedling) {
        data.append(file.keyBlock);
    } else if (file.storage == sapling) {
        indexed(file.keyBlock);
    } else {
        // readFolder lists files of three storage types only, so what remains is a tree. Its 128
        // indexes of 256 blocks reach 16 MB, all that a three-byte size can express.
        const QByteArray master = block(file.keyBlock);
        for (int i = 0; i < 128 && data.size() < needed; ++i) {
            const int index = uchar(master[i]) | uchar(master[256 + i]) << 8;
            if (index == 0) {
                // A missing index block stands for up to 256 blocks of zeros: with 600 needed and
                // 512 gathered, 88 are added.
                data.append(QList<int>(std::min<qint64>(256, needed - data.size()), 0));
            } else {
                indexed(index);
            }
        }
    }
    QByteArray contents;
    for (const int number : data) {
        contents.append(number == 0 ? QByteArray(blockBytes, '\0') : block(number));
    }
    // Cuts the unused tail of the last block; contents already too short stay as they are and fail
    // the next check.
    contents.truncate(size);
    if (contents.size() < size) {
        throw MediumError(
            QStringLiteral("The file %1 in %2 is damaged: its blocks end before its size.").arg(path, m_name));
    }
    return memoryFile(contents);
}

VolumeIdentity ProdosImage::volumeIdentity()
{
    return {m_volumeName, m_created};
}

bool ProdosImage::holdsVolume(ImageBytes &image)
{
    return volumeAt(image, false) || (image.size() == dosDiskBytes && volumeAt(image, true));
}

QByteArray ProdosImage::block(int number)
{
    QByteArray bytes(blockBytes, '\0');
    // The range is checked before the read, which also keeps volumes shorter than their image from
    // reaching the bytes behind them. A failed read gives the same message.
    if (number < 0 || number >= m_blocks || !readBlock(*m_image, m_dosOrder, number, bytes.data())) {
        throw MediumError(QStringLiteral("%1 is damaged: block %2 lies outside the volume.").arg(m_name).arg(number));
    }
    return bytes;
}

QList<ProdosImage::Entry> ProdosImage::readFolder(int keyBlock, const QString &path)
{
    QList<Entry> entries;
    QSet<int> visited;
    QSet<QString> names;
    // Follows the links from block to block until a 0; the visited set ends a chain that loops.
    for (int number = keyBlock; number != 0;) {
        if (visited.contains(number)) {
            throw damagedImageFolder(path, m_name);
        }
        visited.insert(number);
        const QByteArray bytes = block(number);
        for (int i = 0; i < entriesPerBlock; ++i) {
            const QByteArrayView raw = QByteArrayView(bytes).sliced(4 + i * entryBytes, entryBytes);
            const int storage = uchar(raw[0]) >> 4;
            // Only the key block gives its first slot to a header; in later blocks that slot is an
            // ordinary entry.
            if (number == keyBlock && i == 0) {
                // The root's is the volume's header, any other folder's its own.
                if (storage != (path.isEmpty() ? volumeHeader : subdirectoryHeader)) {
                    throw damagedImageFolder(path, m_name);
                }
                continue;
            }
            if (storage == 0 || (uchar(raw[0]) & 0x0F) == 0) {
                continue; // never used, or deleted
            }
            Entry entry;
            entry.storage = storage;
            entry.keyBlock = le16(raw, 0x11);
            entry.entry.name = entryName(raw);
            entry.entry.folder = storage == subdirectory;
            entry.entry.size =
                entry.entry.folder ? 0 : qint64(le16(raw, 0x15)) | qint64(uchar(raw[0x17])) << 16; // three bytes
            entry.entry.modified = prodosTime(raw, 0x21);
            if (!entry.entry.folder && storage != seedling && storage != sapling && storage != tree) {
                continue; // a kind of entry not listed (a GS/OS file of two forks)
            }
            // Paths are resolved by name, so two equal names would make one entry unreachable.
            // Kinds skipped above do not count here.
            if (names.contains(entry.entry.name)) {
                throw damagedImageFolder(path, m_name);
            }
            names.insert(entry.entry.name);
            entries.append(entry);
        }
        number = le16(bytes, 2);
    }
    return entries;
}

std::pair<int, QString> ProdosImage::findFolder(const QString &path)
{
    int key = volumeDirectory;
    QString walked;
    if (path.isEmpty()) {
        return {key, walked};
    }
    for (const QString &part : path.split(u'/')) {
        // walked must advance together with key: readFolder expects the volume's header when it is
        // empty and a subdirectory's otherwise. An empty part, as in "A//B", matches nothing,
        // since entries without a name are not listed.
        const QList<Entry> entries = readFolder(key, walked);
        const auto sub = std::find_if(entries.cbegin(), entries.cend(),
                                      [&part](const Entry &e) { return e.entry.folder && e.entry.name == part; });
        if (sub == entries.cend()) {
            throw noFolderError(m_name, path);
        }
        walked = walked.isEmpty() ? part : walked + u'/' + part;
        key = sub->keyBlock;
    }
    return {key, walked};
}

std::optional<OpenedMedium> openProdosImage(const QString &file)
{
    if (!takesImage(file, {QStringLiteral("po")}, ProdosImage::holdsVolume)) {
        return std::nullopt;
    }
    auto image = std::make_unique<ProdosImage>(file);
    const qint64 freeBytes = qint64(image->freeBlocks()) * blockBytes;
    // Taken before the image is moved into the result; 1600 blocks give "800 KB".
    const QString capacity = QStringLiteral("%1 KB").arg(qint64(image->totalBlocks()) * blockBytes / 1024);
    return OpenedMedium{std::move(image), freeBytes, 0, QStringLiteral("Apple ProDOS"), capacity};
}
