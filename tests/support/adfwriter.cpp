/*
 * Builds Amiga diskette images in memory, and finds and reseals headers in finished ones. write()
 * drives Image in a fixed order: writeRoot() reserves the middle of the disk, addNode() writes
 * each entry and recurses into folders, and finish() adds the boot bytes, the bitmap and the
 * checksums. Checksums come last because linking an entry changes its parent's header and
 * sometimes that of its neighbours' folder table. Numbers are stored big-endian.
 */
#include "support/adfwriter.h"

#include <QtEndian>

namespace {

constexpr qsizetype blockBytes = 512;
// The table has 72 four-byte slots, from 0x18 up to 0x138. In the root and in folders it holds
// hash chains, in file headers and extensions the numbers of data blocks.
constexpr qsizetype tableAt = 0x18;
constexpr quint32 tableEntries = 72;

class Image
{
public:
    Image(const AdfWriter::Disk &disk)
        : m_disk(disk)
        , m_blocks(disk.highDensity ? 3520 : 1760)
        , m_bytes(m_blocks * blockBytes, '\0')
        , m_used(std::size_t(m_blocks), false)
    {
        // The two boot blocks are never handed out.
        m_used[0] = m_used[1] = true;
    }

    qsizetype root() const { return m_blocks / 2; }
    // Searches upwards only. After writeRoot() a 1760-block image offers blocks 882 to 1759, so
    // everything written has to fit in those 878 blocks.
    qsizetype allocate()
    {
        while (m_used[std::size_t(m_next)]) {
            ++m_next;
        }
        m_used[std::size_t(m_next)] = true;
        return m_next;
    }
    void set(qsizetype block, qsizetype at, quint32 value)
    {
        qToBigEndian<quint32>(value, m_bytes.data() + block * blockBytes + at);
    }
    quint32 get(qsizetype block, qsizetype at) const
    {
        return qFromBigEndian<quint32>(m_bytes.constData() + block * blockBytes + at);
    }
    // Stores a length byte followed by the characters. The caller keeps the text short enough for
    // its field.
    void setText(qsizetype block, qsizetype at, const QByteArray &text)
    {
        m_bytes[block * blockBytes + at] = char(text.size());
        m_bytes.replace(block * blockBytes + at + 1, text.size(), text);
    }
    // Three numbers: days since 1 January 1978, minutes since midnight, and fiftieths of a second.
    // 2 January 1978 at 01:02:03 gives 1, 62 and 150.
    void setTime(qsizetype block, qsizetype at, const QDateTime &time)
    {
        set(block, at, quint32(QDate(1978, 1, 1).daysTo(time.date())));
        set(block, at + 4, quint32(time.time().hour() * 60 + time.time().minute()));
        set(block, at + 8, quint32(time.time().second() * 50));
    }

    // AmigaDOS's hash of a name: its length, then each letter in upper case, times 13; the
    // international variant also raises the accented letters of ISO-8859-1.
    quint32 hash(const QByteArray &name) const
    {
        quint32 value = quint32(name.size());
        for (const char byte : name) {
            auto c = uchar(byte);
            // 0xF7 is the division sign, which lies among the small letters but has no capital.
            if ((c >= 'a' && c <= 'z') || (m_disk.international && c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
                c -= 0x20;
            }
            // For "a" or "A" the value starts at 1, becomes 1 * 13 + 65 = 78, and ends as slot 78
            // % 72 = 6.
            value = (value * 13 + c) & 0x7FF;
        }
        return value % tableEntries;
    }

    void addNode(const AdfWriter::Node &node, qsizetype parent)
    {
        const qsizetype header = allocate();
        set(header, 0, 2);
        set(header, 4, quint32(header));
        setText(header, 0x148, node.comment);
        setTime(header, 0x1A4, node.modified);
        setText(header, 0x1B0, node.name);
        set(header, blockBytes - 12, quint32(parent));
        // Put at the head of its hash chain.
        const qsizetype slot = tableAt + hash(node.name) * 4;
        set(header, blockBytes - 16, get(parent, slot));
        set(parent, slot, quint32(header));
        // Only noted here; the checksum waits for finish(), since children and later entries still
        // change this block.
        m_headers.append(header);
        if (node.folder) {
            set(header, blockBytes - 4, 2);
            for (const AdfWriter::Node &child : node.children) {
                addNode(child, header);
            }
            return;
        }
        set(header, blockBytes - 4, quint32(-3));
        set(header, 0x144, quint32(node.contents.size()));
        writeData(header, node.contents);
    }

    void writeData(qsizetype header, const QByteArray &contents)
    {
        // Without the fast file system each data block gives up 24 bytes to its own header. 1000
        // bytes then need three blocks (488, 488 and 24), otherwise two; empty contents need none.
        const qsizetype payload = m_disk.fastFileSystem ? blockBytes : blockBytes - 24;
        const qsizetype count = (contents.size() + payload - 1) / payload;
        QList<qsizetype> data;
        // All data blocks are allocated first, because each one may have to name the next.
        for (qsizetype i = 0; i < count; ++i) {
            data.append(allocate());
        }
        qsizetype list = header;
        for (qsizetype i = 0; i < count; ++i) {
            // A table holds 72 block numbers, filled from its last slot down. Block 0 of the file
            // goes to 0x134 in the header; block 72 starts again at 0x134 in a new extension,
            // linked from the block before it.
            if (i > 0 && i % tableEntries == 0) {
                const qsizetype extension = allocate();
                set(extension, 0, 16);
                set(extension, 4, quint32(extension));
                set(extension, blockBytes - 12, quint32(header));
                set(extension, blockBytes - 4, quint32(-3));
                set(list, blockBytes - 8, quint32(extension));
                m_headers.append(extension);
                list = extension;
            }
            set(list, 8, get(list, 8) + 1);
            set(list, tableAt + (tableEntries - 1 - i % tableEntries) * 4, quint32(data[i]));
            const QByteArray part = contents.mid(i * payload, payload);
            if (m_disk.fastFileSystem) {
                // These blocks are pure contents with no room for a checksum, so they stay out of
                // m_headers.
                m_bytes.replace(data[i] * blockBytes, part.size(), part);
                continue;
            }
            set(data[i], 0, 8);
            set(data[i], 4, quint32(header));
            set(data[i], 8, quint32(i + 1));
            set(data[i], 12, quint32(part.size()));
            set(data[i], 16, i + 1 < count ? quint32(data[i + 1]) : 0);
            m_bytes.replace(data[i] * blockBytes + 24, part.size(), part);
            m_headers.append(data[i]);
        }
        if (count > 0) {
            set(header, 16, quint32(data[0]));
        }
    }

    QByteArray finish()
    {
        const char flags = char((m_disk.fastFileSystem ? 1 : 0) | (m_disk.international ? 2 : 0));
        m_bytes.replace(0, 3, "DOS");
        m_bytes[3] = flags;
        const qsizetype bitmap = root() + 1;
        set(root(), 0x138, 0xFFFFFFFF);
        set(root(), 0x13C, quint32(bitmap));
        // A set bit means a free block, and bit 0 stands for block 2. Block 1000 is bit 998: the
        // number at 4 + 31 * 4 = 128, bit 6. This must run after the last allocation.
        for (qsizetype block = 2; block < m_blocks; ++block) {
            if (!m_used[std::size_t(block)]) {
                const qsizetype bit = block - 2;
                set(bitmap, 4 + bit / 32 * 4, get(bitmap, 4 + bit / 32 * 4) | (1U << (bit % 32)));
            }
        }
        set(bitmap, 0, 0);
        set(bitmap, 0, checksum(bitmap));
        for (const qsizetype block : m_headers) {
            AdfWriter::fixChecksum(m_bytes, block);
        }
        return m_bytes;
    }

    // The value that makes the block's numbers add up to zero in 32 bits. The checksum field
    // itself must be zero beforehand.
    quint32 checksum(qsizetype block) const
    {
        quint32 sum = 0;
        for (qsizetype at = 0; at < blockBytes; at += 4) {
            sum += get(block, at);
        }
        return quint32(-qint64(sum));
    }

    // Must run before addNode(), which links entries into this block and allocates from behind the
    // bitmap.
    void writeRoot()
    {
        const qsizetype block = root();
        m_used[std::size_t(block)] = m_used[std::size_t(block + 1)] = true; // the root and its bitmap
        m_next = block + 2;
        set(block, 0, 2);
        set(block, 12, tableEntries);
        setTime(block, 0x1A4, m_disk.created);
        setText(block, 0x1B0, m_disk.volumeName);
        setTime(block, 0x1D8, m_disk.created);
        setTime(block, 0x1E4, m_disk.created);
        set(block, blockBytes - 4, 1);
        m_headers.append(block);
    }

private:
    // A reference, so the disk description has to outlive the Image.
    const AdfWriter::Disk &m_disk;
    qsizetype m_blocks;
    QByteArray m_bytes;
    std::vector<bool> m_used;
    qsizetype m_next = 2;
    QList<qsizetype> m_headers; // every block with a checksum at 0x14
};

} // namespace

namespace AdfWriter {

QByteArray write(const Disk &disk)
{
    Image image(disk);
    image.writeRoot();
    for (const Node &node : disk.root) {
        image.addNode(node, image.root());
    }
    return image.finish();
}

// Tries every slot instead of computing the hash, so it works for both hash variants. Names must
// match byte for byte, case included. In an image from write(), a path that does not exist gives
// 0.
qsizetype headerBlock(const QByteArray &image, const QByteArray &path)
{
    const auto get = [&](qsizetype block, qsizetype at) {
        return qsizetype(qFromBigEndian<quint32>(image.constData() + block * blockBytes + at));
    };
    qsizetype folder = image.size() / blockBytes / 2;
    for (const QByteArray &part : path.split('/')) {
        qsizetype found = 0;
        for (quint32 slot = 0; slot < tableEntries && found == 0; ++slot) {
            for (qsizetype next = get(folder, tableAt + slot * 4); next != 0 && found == 0;
                 next = get(next, blockBytes - 16)) {
                const qsizetype name = next * blockBytes + 0x1B0;
                if (image.mid(name + 1, uchar(image[name])) == part) {
                    found = next;
                }
            }
        }
        folder = found;
    }
    return folder;
}

void fixChecksum(QByteArray &image, qsizetype block)
{
    char *bytes = image.data() + block * blockBytes;
    // The old checksum is cleared first, or it would count in the sum. This suits blocks that keep
    // it at 0x14, not the bitmap, which has it at 0.
    qToBigEndian<quint32>(0, bytes + 0x14);
    quint32 sum = 0;
    for (qsizetype at = 0; at < blockBytes; at += 4) {
        sum += qFromBigEndian<quint32>(bytes + at);
    }
    qToBigEndian<quint32>(quint32(-qint64(sum)), bytes + 0x14);
}

} // namespace AdfWriter
