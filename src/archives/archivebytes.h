#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <optional>

// The CRC-32 of ZIP, ARJ and others (the polynomial 0xEDB88320).
quint32 crc32Of(const QByteArray &bytes);

// The device did not give bytes that lie inside the archive: the medium stopped answering.
struct DeviceFailed
{};

// Little-endian fields of a block read from an archive. Callers check that a field lies inside.
class Block
{
public:
    explicit Block(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {}

    qint64 size() const { return m_bytes.size(); }
    bool hasSignature(qint64 at, const char *signature, qint64 length = 4) const
    {
        return at >= 0 && at + length <= size() &&
               m_bytes.mid(at, length) == QByteArray::fromRawData(signature, length);
    }
    template <typename Field>
    Field field(qint64 at) const
    {
        return qFromLittleEndian<Field>(m_bytes.constData() + at);
    }
    QByteArray bytes(qint64 at, qint64 length) const { return m_bytes.mid(at, length); }

private:
    QByteArray m_bytes;
};

// Reads the fields of a block one after another, failing once one would end past the block:
// from then on every field reads 0 and failed() says so, so that a header is read through and
// checked once.
class BlockFields
{
public:
    explicit BlockFields(const Block &block, qint64 at = 0)
        : m_block(block)
        , m_at(at)
    {}

    bool failed() const { return m_failed; }
    // Marks the fields as failed, for a value that cannot be right.
    void fail() { m_failed = true; }
    qint64 at() const { return m_at; }
    qint64 left() const { return m_failed ? 0 : qMax<qint64>(0, m_block.size() - m_at); }

    template <typename Field>
    Field field()
    {
        if (!fits(sizeof(Field))) {
            return 0;
        }
        const Field value = m_block.field<Field>(m_at);
        m_at += qint64(sizeof(Field));
        return value;
    }

    QByteArray bytes(qint64 length)
    {
        if (!fits(length)) {
            return {};
        }
        m_at += length;
        return m_block.bytes(m_at - length, length);
    }

    // A string ended by a NUL within its longest length, without the NUL.
    QByteArray nulTerminated(qint64 longest)
    {
        const qsizetype nul = left() > 0 ? m_block.bytes(m_at, qMin(longest, left())).indexOf('\0') : -1;
        if (nul < 0) {
            m_failed = true;
            return {};
        }
        return bytes(nul + 1).chopped(1);
    }

    void skip(qint64 length)
    {
        if (fits(length)) {
            m_at += length;
        }
    }

    // An integer of 7 bits a byte, low first, the high bit of a byte saying that another follows
    // (at most 10 bytes), as RAR 5 writes them.
    quint64 sevenBitInteger()
    {
        quint64 value = 0;
        for (int i = 0; i < 10 && fits(1); ++i) {
            const quint8 byte = m_block.field<quint8>(m_at++);
            value |= quint64(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80)) {
                return value;
            }
        }
        m_failed = true;
        return 0;
    }

    // An integer as 7z writes them: the high bits of its first byte, one for each byte that
    // follows it, then the first byte's other bits above those bytes (low first).
    quint64 sevenZipNumber()
    {
        const quint8 first = field<quint8>();
        quint64 value = 0;
        for (int i = 0; i < 8; ++i) {
            const quint8 mask = quint8(0x80 >> i);
            if (!(first & mask)) {
                return value | (quint64(first & (mask - 1)) << (8 * i));
            }
            value |= quint64(field<quint8>()) << (8 * i);
        }
        return value;
    }

private:
    bool fits(qint64 length)
    {
        m_failed = m_failed || length < 0 || length > m_block.size() - m_at;
        return !m_failed;
    }

    const Block &m_block;
    qint64 m_at = 0;
    bool m_failed = false;
};

// An archive's bytes as blocks read at offsets, on a device that can seek.
class ArchiveBytes
{
public:
    explicit ArchiveBytes(QIODevice &device)
        : m_device(device)
        , m_size(device.size())
    {}

    qint64 size() const { return m_size; }
    QIODevice &device() const { return m_device; }

    // The bytes at offset; nothing when they do not lie inside the archive. Throws DeviceFailed.
    std::optional<Block> read(quint64 offset, quint64 length)
    {
        if (offset > quint64(m_size) || length > quint64(m_size) - offset) {
            return std::nullopt;
        }
        if (!m_device.seek(qint64(offset))) {
            throw DeviceFailed{};
        }
        QByteArray bytes = m_device.read(qint64(length));
        if (bytes.size() != qint64(length)) {
            throw DeviceFailed{};
        }
        return Block(std::move(bytes));
    }

private:
    QIODevice &m_device;
    qint64 m_size;
};
