#pragma once

// What the libarchive readers read through: the device as libarchive's stream, and a compressed
// TAR's stream decompressed once. Used by libarchivedir.cpp only.

#include "archives/archivebytes.h"

#include <archive.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

// What libarchive reads the device through; a device that fails is remembered. libarchive's
// stream keeps a position of its own: the program's own header reads move the device between two
// of libarchive's reads.
struct LibarchiveSource
{
    QIODevice &device;
    qint64 position = 0;
    QByteArray buffer = QByteArray(64 * 1024, Qt::Uninitialized);
    bool failed = false;
};

using LibarchiveHandle = std::unique_ptr<struct archive, int (*)(struct archive *)>;

// A reader over the source's device, of no format yet, not opened.
LibarchiveHandle readerOver(LibarchiveSource &source);

// Lets libarchive take the stream's compression off: gzip and compress, which a TAR may be in.
void supportTarFilters(struct archive *handle);

// A compressed TAR's stream, decompressed once: libarchive's raw format over the filters gives
// its bytes, which libarchive's TAR reader (tarReader) reads in turn. The last blocks of them are
// kept: they hold the headers the TAR reader has just read, the pax headers before its entry
// among them (TarPaxTimes), which libarchive passes over.
class DecompressedTar final
{
public:
    explicit DecompressedTar(LibarchiveSource &source)
        : m_raw(readerOver(source))
    {
        supportTarFilters(m_raw.get());
        archive_read_support_format_raw(m_raw.get());
    }
    Q_DISABLE_COPY_MOVE(DecompressedTar)

    // Whether the filters know the stream.
    bool open()
    {
        struct archive_entry *stream = nullptr;
        return archive_read_open1(m_raw.get()) == ARCHIVE_OK &&
               archive_read_next_header(m_raw.get(), &stream) == ARCHIVE_OK;
    }
    // The filter's name ("gzip").
    QString filterName() const { return QString::fromLatin1(archive_filter_name(m_raw.get(), 0)); }
    // A TAR reader of the decompressed stream, not opened yet.
    LibarchiveHandle tarReader()
    {
        LibarchiveHandle handle(archive_read_new(), archive_read_free);
        archive_read_support_format_tar(handle.get());
        archive_read_set_read_callback(handle.get(), readCallback);
        archive_read_set_callback_data(handle.get(), this);
        return handle;
    }
    // The decompressed bytes at offset, when they are among the last kept.
    std::optional<Block> read(quint64 offset, quint64 length) const
    {
        if (offset < m_start || offset > m_end || length > m_end - offset) {
            return std::nullopt;
        }
        QByteArray bytes;
        quint64 at = m_start;
        for (const QByteArray &kept : m_blocks) {
            const quint64 from = qMax(offset, at);
            const quint64 to = qMin(offset + length, at + quint64(kept.size()));
            if (from < to) {
                bytes.append(kept.constData() + (from - at), qsizetype(to - from));
            }
            at += quint64(kept.size());
        }
        return Block(std::move(bytes));
    }

private:
    // Two pax headers of their longest (TarPaxTimes), a name's and the entry's header, with the
    // blocks libarchive reads ahead.
    static constexpr std::size_t keptBlocks = 8;
    static constexpr qsizetype blockSize = 64 * 1024;

    static la_ssize_t readCallback(struct archive *, void *data, const void **block)
    {
        auto &stream = *static_cast<DecompressedTar *>(data);
        QByteArray buffer;
        if (stream.m_blocks.size() == keptBlocks) { // the oldest block's memory is used again
            stream.m_start += quint64(stream.m_blocks.front().size());
            buffer = std::move(stream.m_blocks.front());
            stream.m_blocks.pop_front();
        }
        buffer.resize(blockSize);
        const la_ssize_t got = archive_read_data(stream.m_raw.get(), buffer.data(), size_t(buffer.size()));
        if (got < 0) {
            return -1;
        }
        buffer.resize(qsizetype(got));
        stream.m_end += quint64(got);
        stream.m_blocks.push_back(std::move(buffer));
        *block = stream.m_blocks.back().constData();
        return got;
    }

    LibarchiveHandle m_raw;
    std::deque<QByteArray> m_blocks; // the newest last
    quint64 m_start = 0;             // the offset of the oldest kept
    quint64 m_end = 0;               // how far the stream has been read
};
