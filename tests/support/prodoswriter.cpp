/*
 * Builds a ProDOS disk image in memory from a tree of files and folders, and converts images
 * between ProDOS block order and DOS 3.3 sector order. One Writer makes one image: finish() lays
 * down the volume directory, then writeEntries() walks the tree, recursing into folders and
 * handing file contents to writeFile(). All of them draw blocks from allocate(), and the
 * free-block bitmap is written last from what it marked. The reordering works on finished bytes
 * alone and shares no state with the Writer.
 */
#include "support/prodoswriter.h"

#include <QtEndian>

#include <array>
#include <vector>

namespace {

constexpr qsizetype blockBytes = 512;
// Thirteen entries of 39 bytes take 507, which after the 4 bytes of block links fills 511 of a
// block's 512.
constexpr qsizetype entryBytes = 39;

void put16(QByteArray &image, qsizetype at, int value)
{
    qToLittleEndian<quint16>(quint16(value), image.data() + at);
}

// ProDOS's date word (year since 1900, or since 2000 below 40; month; day) and time bytes.
void putTime(QByteArray &image, qsizetype at, const QDateTime &time)
{
    // 15 March 2024 packs as 24 << 9 | 3 << 5 | 15, or 0x306F.
    const int year = time.date().year() % 100;
    put16(image, at, year << 9 | time.date().month() << 5 | time.date().day());
    image[at + 2] = char(time.time().minute());
    image[at + 3] = char(time.time().hour());
}

class Writer
{
public:
    explicit Writer(const ProdosWriter::Volume &volume)
        : m_volume(volume)
        , m_image(volume.blocks * blockBytes, '\0')
        , m_used(std::size_t(volume.blocks), false)
    {
        for (int b = 0; b < 7; ++b) {
            m_used[std::size_t(b)] = true; // the boot blocks, the volume directory and the bitmap
        }
    }

    // Hands out the lowest free block. m_next stays on the block just taken, so the next call
    // steps past it; blocks are never given back, and the tree must fit the volume.
    int allocate()
    {
        while (m_used[std::size_t(m_next)]) {
            ++m_next;
        }
        m_used[std::size_t(m_next)] = true;
        return m_next;
    }

    // The entry slot `index` of a directory whose blocks are given (the header takes slot 0).
    qsizetype slot(const QList<int> &blocks, int index) const
    {
        // Index 13 is the first slot of the second block, 4 bytes in.
        return blocks.at(index / 13) * blockBytes + 4 + (index % 13) * entryBytes;
    }

    void writeEntries(const QList<ProdosWriter::Node> &nodes, const QList<int> &blocks)
    {
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            const ProdosWriter::Node &node = nodes.at(i);
            const qsizetype at = slot(blocks, int(i) + 1);
            // A subfolder's header points back to the block that holds its entry, with the entry's
            // place counted from 1: for i = 12 that is the directory's second block, entry 1.
            const int entryBlock = blocks.at((i + 1) / 13);
            int key = 0;
            int used = 0;
            int storage = 0;
            if (node.folder) {
                key = allocate();
                used = 1;
                storage = 0xD;
                writeDirectoryHeader(key, node, entryBlock, int((i + 1) % 13) + 1);
                // A folder gets its key block alone, so slots past 12 have no block to go to.
                writeEntries(node.children, {key});
            } else {
                std::tie(key, used, storage) = writeFile(node.contents);
            }
            // Storage type and name length share the byte, so a name longer than 15 would spill
            // into the type. A folder with a five-letter name gives 0xD5.
            m_image[at] = char(storage << 4 | node.name.size());
            m_image.replace(at + 1, node.name.size(), node.name);
            m_image[at + 0x10] = char(node.folder ? 0x0F : 0x04); // DIR, TXT
            put16(m_image, at + 0x11, key);
            put16(m_image, at + 0x13, used);
            const qint64 eof = node.folder ? blockBytes : node.contents.size();
            // The length takes three bytes: 70000 (0x11170) is stored as 0x1170 here and 1 in the
            // byte after.
            put16(m_image, at + 0x15, int(eof & 0xFFFF));
            m_image[at + 0x17] = char(eof >> 16);
            putTime(m_image, at + 0x18, node.modified);
            m_image[at + 0x1E] = char(0xE3);
            putTime(m_image, at + 0x21, node.modified);
            // Unlike entryBlock, this is the directory's first block even when the entry lies in a
            // later one.
            put16(m_image, at + 0x25, blocks.first());
        }
    }

    void writeDirectoryHeader(int key, const ProdosWriter::Node &folder, int parentBlock, int parentEntry)
    {
        // The block's first 4 bytes, its links, stay zero because a folder has no other block.
        const qsizetype at = key * blockBytes + 4;
        m_image[at] = char(0xE0 | folder.name.size());
        m_image.replace(at + 1, folder.name.size(), folder.name);
        m_image[at + 16] = char(0x75);
        putTime(m_image, at + 24, folder.modified);
        m_image[at + 30] = char(0xC3);
        m_image[at + 31] = char(entryBytes);
        m_image[at + 32] = 13;
        put16(m_image, at + 33, int(folder.children.size()));
        put16(m_image, at + 35, parentBlock);
        m_image[at + 37] = char(parentEntry);
        m_image[at + 38] = char(entryBytes);
    }

    // The key block, the blocks used and the storage type of a file of the contents.
    std::tuple<int, int, int> writeFile(const QByteArray &contents)
    {
        // An empty file still takes one block; 1200 bytes take three.
        const qsizetype count = std::max<qsizetype>(1, (contents.size() + blockBytes - 1) / blockBytes);
        QList<int> data;
        for (qsizetype i = 0; i < count; ++i) {
            data.append(allocate());
            const QByteArray part = contents.mid(i * blockBytes, blockBytes);
            // Replacing exactly part.size() bytes keeps the image's length, and the rest of a
            // short last block stays zero.
            m_image.replace(data.last() * blockBytes, part.size(), part);
        }
        if (count == 1) {
            return {data.first(), 1, 1};
        }
        // The index holds low bytes in its first half and high bytes in its second, so it serves
        // at most 256 data blocks. A 1200-byte file written first has data in 7, 8 and 9 and its
        // index in 10, four blocks used.
        const int index = allocate();
        for (qsizetype i = 0; i < count; ++i) {
            m_image[index * blockBytes + i] = char(data[i] & 0xFF);
            m_image[index * blockBytes + 256 + i] = char(data[i] >> 8);
        }
        return {index, int(count) + 1, 2};
    }

    QByteArray finish()
    {
        // The volume directory: blocks 2 to 5, chained both ways.
        const QList<int> directory{2, 3, 4, 5};
        for (qsizetype i = 0; i < directory.size(); ++i) {
            put16(m_image, directory[i] * blockBytes, i > 0 ? directory[i - 1] : 0);
            put16(m_image, directory[i] * blockBytes + 2, i + 1 < directory.size() ? directory[i + 1] : 0);
        }
        const qsizetype at = 2 * blockBytes + 4;
        m_image[at] = char(0xF0 | m_volume.name.size());
        m_image.replace(at + 1, m_volume.name.size(), m_volume.name);
        putTime(m_image, at + 24, m_volume.created);
        m_image[at + 30] = char(0xC3);
        m_image[at + 31] = char(entryBytes);
        m_image[at + 32] = 13;
        put16(m_image, at + 33, int(m_volume.root.size()));
        put16(m_image, at + 35, 6);
        put16(m_image, at + 37, m_volume.blocks);
        // Must come before the bitmap loop, since it is what allocates the blocks.
        writeEntries(m_volume.root, directory);
        for (int b = 0; b < m_volume.blocks; ++b) {
            if (!m_used[std::size_t(b)]) {
                // A set bit means free, highest bit first: block 10 is 0x20 in the bitmap's second
                // byte.
                m_image[6 * blockBytes + b / 8] = char(uchar(m_image[6 * blockBytes + b / 8]) | (0x80 >> (b % 8)));
            }
        }
        return m_image;
    }

private:
    // Held by reference, so the volume must outlive the Writer.
    const ProdosWriter::Volume &m_volume;
    QByteArray m_image;
    std::vector<bool> m_used;
    int m_next = 7;
};

} // namespace

namespace ProdosWriter {

QByteArray write(const Volume &volume)
{
    return Writer(volume).finish();
}

namespace {

// Each block's halves lie in these sectors of its track, in DOS 3.3's order.
constexpr std::array<int, 8> firstHalf = {0, 13, 11, 9, 7, 5, 3, 1};
// Together the two tables name each of the 16 sectors once, so converting there and back restores
// the bytes.
constexpr std::array<int, 8> secondHalf = {14, 12, 10, 8, 6, 4, 2, 15};

// Copies each half block between the orders: from ProDOS's to DOS's, or back.
QByteArray reorder(const QByteArray &from, bool toDos)
{
    // The input should be whole 4096-byte tracks, as even a track's first block reaches sector 14.
    QByteArray to(from.size(), '\0');
    for (qsizetype block = 0; block < from.size() / blockBytes; ++block) {
        const qsizetype track = block / 8;
        const auto within = std::size_t(block % 8);
        for (const auto &[half, sector] : {std::pair{0, firstHalf[within]}, std::pair{1, secondHalf[within]}}) {
            const qsizetype prodos = block * blockBytes + half * 256;
            // Block 9 is the second of track 1: its first half, at 4608 in ProDOS order, lies in
            // sector 13, at (16 + 13) * 256 = 7424.
            const qsizetype dos = (track * 16 + sector) * 256;
            to.replace(toDos ? dos : prodos, 256, from.mid(toDos ? prodos : dos, 256));
        }
    }
    return to;
}

} // namespace

QByteArray toDosOrder(const QByteArray &prodosOrder)
{
    return reorder(prodosOrder, true);
}

QByteArray fromDosOrder(const QByteArray &dosOrder)
{
    return reorder(dosOrder, false);
}

} // namespace ProdosWriter
