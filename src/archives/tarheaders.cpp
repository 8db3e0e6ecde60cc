// What a TAR's pax headers say that libarchive does not apply: a global header's modification
// time. Only the headers before an entry are read, every size checked against the archive.

#include "archives/archivebytes.h"
#include "archives/archivereaders.h"

namespace {

constexpr quint64 tarBlock = 512;
// A pax header longer than this holds more than times and names; it is passed over unread.
constexpr quint64 longestPaxHeader = 64 * 1024;

// A number field: octal digits, perhaps led by spaces and ended by a space or NUL; or, when its
// first byte has the high bit set, the rest of it big-endian (GNU's form for large sizes).
std::optional<quint64> tarNumber(const QByteArray &field)
{
    if (!field.isEmpty() && (quint8(field.at(0)) & 0x80)) {
        quint64 value = quint8(field.at(0)) & 0x7F;
        for (qsizetype i = 1; i < field.size(); ++i) {
            if (value >> 56) {
                return std::nullopt;
            }
            value = value << 8 | quint8(field.at(i));
        }
        return value;
    }
    bool octal = false;
    const quint64 value = QByteArray(field).replace('\0', ' ').trimmed().toULongLong(&octal, 8);
    return octal ? std::optional<quint64>(value) : std::nullopt;
}

// The whole seconds of a pax time ("889279628", "889279628.25", "-5.5").
std::optional<qint64> paxSeconds(const QByteArray &value)
{
    bool number = false;
    const qint64 seconds = value.left(value.indexOf('.') < 0 ? value.size() : value.indexOf('.')).toLongLong(&number);
    return number ? std::optional<qint64>(seconds) : std::nullopt;
}

// The mtime a pax header's records give ("30 mtime=889279628.123456789\n" and the like: each
// record's length, in decimal, counts the whole record).
std::optional<qint64> paxModified(const QByteArray &records)
{
    std::optional<qint64> modified;
    qsizetype at = 0;
    while (at < records.size()) {
        const qsizetype space = records.indexOf(' ', at);
        bool number = false;
        const qsizetype length = space < 0 ? 0 : records.mid(at, space - at).toLongLong(&number);
        if (!number || length <= space - at || length > records.size() - at || records.at(at + length - 1) != '\n') {
            break;
        }
        const QByteArray record = records.mid(space + 1, at + length - 1 - (space + 1));
        if (record.startsWith("mtime=")) {
            modified = paxSeconds(record.mid(6));
        }
        at += length;
    }
    return modified;
}

} // namespace

std::optional<qint64> TarPaxTimes::modifiedAt(ArchiveBytes &bytes, quint64 at)
{
    bool ownTime = false;
    for (;;) {
        const std::optional<Block> header = bytes.read(at, tarBlock);
        if (!header) {
            break;
        }
        const char type = char(header->field<quint8>(156));
        const std::optional<quint64> size = tarNumber(header->bytes(124, 12));
        // An entry's own header, or GNU's long name and link name ('L', 'K') before it.
        if (!size || (type != 'g' && type != 'x' && type != 'L' && type != 'K')) {
            break;
        }
        if ((type == 'g' || type == 'x') && *size <= longestPaxHeader) {
            if (const std::optional<Block> records = bytes.read(at + tarBlock, *size)) {
                const std::optional<qint64> modified = paxModified(records->bytes(0, records->size()));
                if (type == 'g' && modified) {
                    m_global = modified;
                }
                ownTime = ownTime || (type == 'x' && modified);
            }
        }
        const quint64 blocks = (*size + tarBlock - 1) / tarBlock;
        if (blocks > quint64(bytes.size()) / tarBlock) {
            break;
        }
        at += tarBlock + blocks * tarBlock;
    }
    return ownTime ? std::nullopt : m_global;
}
