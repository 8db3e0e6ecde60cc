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

// An archive's bytes as blocks read at offsets, on a device that can seek.
class ArchiveBytes
{
public:
    explicit ArchiveBytes(QIODevice &device)
        : m_device(device)
        , m_size(device.size())
    {}

    qint64 size() const { return m_size; }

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
