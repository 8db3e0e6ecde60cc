// The formats libarchive reads: their entries' headers only, the data passed over (skipped, or
// for a compressed TAR decompressed in memory and dropped), nothing written anywhere.

#include "archives/archivebytes.h"
#include "archives/archivereaders.h"

#include <archive.h>
#include <archive_entry.h>

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <clocale>
#include <memory>

namespace {

// What libarchive reads the device through; a device that fails is remembered. libarchive's
// stream keeps a position of its own: the program's own header reads move the device between two
// of libarchive's reads.
struct Source
{
    QIODevice &device;
    qint64 position = 0;
    QByteArray buffer = QByteArray(64 * 1024, Qt::Uninitialized);
    bool failed = false;
};

la_ssize_t readCallback(struct archive *, void *data, const void **block)
{
    auto &source = *static_cast<Source *>(data);
    if (source.device.pos() != source.position && !source.device.seek(source.position)) {
        source.failed = true;
        return -1;
    }
    const qint64 got = source.device.read(source.buffer.data(), source.buffer.size());
    if (got < 0) {
        source.failed = true;
        return -1;
    }
    source.position += got;
    *block = source.buffer.constData();
    return got;
}

// The offset comes from the archive's fields, and may be anything: it is bounded by the
// archive's ends, never added where the sum could overflow. Before the start is damage; past
// the end is the end.
la_int64_t seekCallback(struct archive *, void *data, la_int64_t offset, int whence)
{
    auto &source = *static_cast<Source *>(data);
    const qint64 size = source.device.size();
    const qint64 base = qBound<qint64>(0, whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source.position : size, size);
    if (offset < -base) {
        return ARCHIVE_FATAL;
    }
    source.position = offset > size - base ? size : base + offset;
    return source.position;
}

la_int64_t skipCallback(struct archive *handle, void *data, la_int64_t request)
{
    auto &source = *static_cast<Source *>(data);
    const qint64 before = source.position;
    const la_int64_t after = seekCallback(handle, data, request, SEEK_CUR);
    return after < 0 ? 0 : after - before;
}

// libarchive makes wide characters of an LZH entry's name in the thread's locale, and gives up on
// the archive at a name the locale cannot hold (a DOS name in code page 437 in a UTF-8 locale,
// any byte past ASCII in the C locale). Its reads run in a UTF-8 locale, an LZH's names read as
// Latin-1, every byte a character, and the bytes are taken back from them (entryName).
class Utf8Locale final
{
public:
    Utf8Locale()
        : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr)))
        , m_previous(m_locale ? uselocale(m_locale) : locale_t(nullptr))
    {}
    ~Utf8Locale()
    {
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    Q_DISABLE_COPY_MOVE(Utf8Locale)

private:
    locale_t m_locale;
    locale_t m_previous;
};

// Whether the archive starts as the format's archives do (of those libarchive lists). A TAR may be compressed with gzip
// or compress; an uncompressed one has no signature that every TAR holds, but the checksum of its first header.
bool hasSignature(ArchiveBytes &bytes, ArchiveFormat format)
{
    const std::optional<Block> start = bytes.read(0, qMin<qint64>(bytes.size(), 512));
    if (!start) {
        return false;
    }
    switch (format) {
    case ArchiveFormat::Lzh:
        return start->size() >= 22 && start->hasSignature(2, "-l", 2) && start->field<quint8>(6) == '-';
    case ArchiveFormat::Cab:
        return start->hasSignature(0, "MSCF");
    case ArchiveFormat::SevenZip:
        return start->hasSignature(0, "7z\xBC\xAF\x27\x1C", 6);
    case ArchiveFormat::Tar: {
        if (start->hasSignature(0, "\x1F\x8B", 2) || start->hasSignature(0, "\x1F\x9D", 2)) {
            return true;
        }
        if (start->size() < 512) {
            return false;
        }
        const QByteArray header = start->bytes(0, 512);
        quint32 sum = 0;
        for (qsizetype i = 0; i < header.size(); ++i) {
            sum += (i >= 148 && i < 156) ? quint8(' ') : quint8(header.at(i));
        }
        bool octal = false;
        const quint32 stored = header.mid(148, 8).replace('\0', ' ').trimmed().toUInt(&octal, 8);
        return octal && stored == sum;
    }
    case ArchiveFormat::Zip:
    case ArchiveFormat::Arj:
    case ArchiveFormat::Arc:
    case ArchiveFormat::Rar: // read by readers of their own
        break;
    }
    return false;
}

void supportFormat(struct archive *handle, ArchiveFormat format)
{
    switch (format) {
    case ArchiveFormat::Lzh:
        archive_read_support_format_lha(handle);
        archive_read_set_format_option(handle, "lha", "hdrcharset", "ISO-8859-1");
        break;
    case ArchiveFormat::Cab:
        archive_read_support_format_cab(handle);
        break;
    case ArchiveFormat::SevenZip:
        archive_read_support_format_7zip(handle);
        break;
    case ArchiveFormat::Rar:
        archive_read_support_format_rar(handle);
        archive_read_support_format_rar5(handle);
        break;
    case ArchiveFormat::Tar:
        archive_read_support_filter_gzip(handle);
        archive_read_support_filter_compress(handle);
        archive_read_support_format_tar(handle);
        break;
    case ArchiveFormat::Zip:
        archive_read_support_format_zip_seekable(handle);
        break;
    case ArchiveFormat::Arj:
    case ArchiveFormat::Arc:
        break;
    }
}

using Handle = std::unique_ptr<struct archive, int (*)(struct archive *)>;

// A reader of the format over the source's device, not opened yet.
Handle newReader(ArchiveFormat format, Source &source)
{
    Handle handle(archive_read_new(), archive_read_free);
    supportFormat(handle.get(), format);
    archive_read_set_read_callback(handle.get(), readCallback);
    archive_read_set_seek_callback(handle.get(), seekCallback);
    archive_read_set_skip_callback(handle.get(), skipCallback);
    archive_read_set_callback_data(handle.get(), &source);
    return handle;
}

// The entry's name: 7z and RAR hold Unicode names, the others the bytes DOS or Unix wrote; an
// LZH's come as Latin-1 (Utf8Locale), unless its header names their code page.
QString entryName(struct archive_entry *entry, ArchiveFormat format)
{
    const auto utf8 = [entry]() -> std::optional<QString> {
        const char *text = archive_entry_pathname_utf8(entry);
        return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
    };
    if (format == ArchiveFormat::SevenZip || format == ArchiveFormat::Rar) {
        if (const std::optional<QString> name = utf8()) {
            return unicodeNameText(*name);
        }
    } else if (format == ArchiveFormat::Lzh) {
        if (const std::optional<QString> name = utf8()) {
            const bool latin1 = std::all_of(name->cbegin(), name->cend(), [](QChar c) { return c.unicode() <= 0xFF; });
            return latin1 ? nameText(name->toLatin1(), false) : unicodeNameText(*name);
        }
    }
    if (const char *stored = archive_entry_pathname(entry)) {
        return nameText(QByteArray(stored), false);
    }
    return unicodeNameText(utf8().value_or(QString()));
}

// What an LZH header says of its entry: its method ("-lh5-"), the size of its compressed data,
// for headers of levels 0 and 1 the DOS date and time as stored, and a link's original size,
// which libarchive does not give. Level 1 counts its extended headers in the compressed size;
// they are taken off.
void completeLzhEntry(ArchiveBytes &bytes, qint64 at, bool link, ZipDirEntry &entry)
{
    const std::optional<Block> header = at < 0 ? std::nullopt : bytes.read(quint64(at), 22);
    if (!header) {
        return;
    }
    entry.methodName = QString::fromLatin1(header->bytes(2, 5));
    qint64 compressed = header->field<quint32>(7);
    if (link) {
        entry.uncompressedSize = header->field<quint32>(11);
    }
    const quint8 level = header->field<quint8>(20);
    if (level < 2) {
        entry.dosTime = header->field<quint16>(15);
        entry.dosDate = header->field<quint16>(17);
    }
    if (level == 1) {
        quint64 next = quint64(at) + header->field<quint8>(0) + 2;
        std::optional<Block> size = bytes.read(next - 2, 2);
        while (size && size->field<quint16>(0) != 0 && compressed > 0) {
            const quint16 length = size->field<quint16>(0);
            compressed -= length;
            next += length;
            size = bytes.read(next - 2, 2);
        }
    }
    entry.compressedSize = qMax<qint64>(0, compressed);
}

// Whether a 7z's or a RAR's own headers, listed by their own readers before libarchive reads
// them, hold together: ones that do not (a size past the archive's end) are damage, never given
// to libarchive, which takes a damaged header's sizes at their word (asking for gigabytes of
// memory, or 2^63 bytes for a RAR's service header). The other formats are not checked here.
bool headersHoldTogether(QIODevice &archive, ArchiveFormat format)
{
    if (format != ArchiveFormat::SevenZip && format != ArchiveFormat::Rar) {
        return true;
    }
    return readArchiveListing(archive, format).result == ZipDir::Read;
}

// Whether libarchive gave up for want of a password. Before the archive is open no format has
// been chosen, and libarchive cannot be asked about encrypted entries (it would crash).
bool forPassword(struct archive *handle, bool opened)
{
    const char *text = archive_error_string(handle);
    return (opened && archive_read_has_encrypted_entries(handle) > 0) || (text && QByteArray(text).contains("ncrypt"));
}

ArchiveListing listed(ZipDir::Result result, QList<ZipDirEntry> entries = {})
{
    ArchiveListing listing;
    listing.result = result;
    listing.entries = std::move(entries);
    return listing;
}

ArchiveListing readWithLibarchive(QIODevice &device, ArchiveBytes &bytes, ArchiveFormat format)
{
    if (!hasSignature(bytes, format)) {
        return listed(ZipDir::NotAZipFile);
    }
    const Utf8Locale locale;
    Source source{device};
    const Handle handle = newReader(format, source);
    bool opened = false;
    const auto failure = [&] {
        if (source.failed) {
            throw DeviceFailed{};
        }
        return listed(forPassword(handle.get(), opened) ? ZipDir::Encrypted : ZipDir::Corrupt);
    };
    if (archive_read_open1(handle.get()) != ARCHIVE_OK) {
        return failure();
    }
    opened = true;
    const bool compressedTar =
        format == ArchiveFormat::Tar && archive_filter_code(handle.get(), 0) != ARCHIVE_FILTER_NONE;
    QList<ZipDirEntry> entries;
    TarPaxTimes paxTimes;
    for (;;) {
        struct archive_entry *header = nullptr;
        const int read = archive_read_next_header(handle.get(), &header);
        if (read == ARCHIVE_EOF) {
            break;
        }
        if (read < ARCHIVE_WARN) {
            return failure();
        }
        const qint64 at = archive_read_header_position(handle.get());
        ZipDirEntry entry;
        entry.name = entryName(header, format);
        if (archive_entry_filetype(header) == AE_IFDIR && !entry.name.endsWith(QLatin1Char('/'))) {
            entry.name += QLatin1Char('/');
        }
        entry.uncompressedSize = archive_entry_size_is_set(header) ? archive_entry_size(header) : 0;
        const bool link = archive_entry_filetype(header) == AE_IFLNK;
        if (link && entry.uncompressedSize == 0 && format == ArchiveFormat::SevenZip) {
            // libarchive sizes a 7z's link as 0; 7z stores its target as its data.
            const char *target = archive_entry_symlink_utf8(header);
            entry.uncompressedSize = target ? qint64(qstrlen(target)) : 0;
        }
        if (archive_entry_mtime_is_set(header)) {
            entry.setModified(archive_entry_mtime(header));
        }
        if (format == ArchiveFormat::Lzh) {
            completeLzhEntry(bytes, at, link, entry);
        } else if (format == ArchiveFormat::Tar) {
            if (const std::optional<qint64> time = compressedTar ? std::nullopt : paxTimes.modifiedAt(bytes, at)) {
                entry.setModified(*time);
            }
            // A TAR stores its entries as they are; a compressed one is compressed as a whole, so
            // no entry has a compressed size of its own.
            entry.methodName =
                compressedTar ? QString::fromLatin1(archive_filter_name(handle.get(), 0)) : QStringLiteral("Stored");
            entry.compressedSize = compressedTar ? 0 : entry.uncompressedSize;
        } else {
            // CAB's are completed from its own headers below; a 7z's keeps an unknown method.
            entry.methodName = QStringLiteral("Unknown");
        }
        entries.append(std::move(entry));
        if (archive_read_data_skip(handle.get()) < ARCHIVE_WARN) {
            return failure();
        }
    }
    // libarchive tells neither the method nor the compressed size of a CAB's entry; its own
    // headers do, one file an entry in the same order.
    if (format == ArchiveFormat::Cab) {
        const std::optional<QList<EntryPacking>> packing = readCabPacking(bytes);
        if (!packing) {
            return listed(ZipDir::Corrupt);
        }
        for (qsizetype i = 0; i < qMin(entries.size(), packing->size()); ++i) {
            entries[i].methodName = packing->at(i).method;
            entries[i].compressedSize = packing->at(i).compressedSize;
        }
    }
    return listed(ZipDir::Read, std::move(entries));
}

} // namespace

ArchiveListing readLibarchiveDirectory(QIODevice &archive, ArchiveFormat format)
{
    ArchiveBytes bytes(archive);
    try {
        return readWithLibarchive(archive, bytes, format);
    } catch (const DeviceFailed &) {
        return listed(ZipDir::DriveNotReady);
    }
}

std::optional<QByteArray> readLibarchiveEntry(QIODevice &archive, ArchiveFormat format, const QString &name,
                                              qint64 limit, EntrySearchBound bound)
{
    if (format == ArchiveFormat::Arj || format == ArchiveFormat::Arc || !headersHoldTogether(archive, format)) {
        return std::nullopt;
    }
    const Utf8Locale locale;
    Source source{archive};
    const Handle handle = newReader(format, source);
    if (archive_read_open1(handle.get()) != ARCHIVE_OK) {
        return std::nullopt;
    }
    for (;;) {
        struct archive_entry *header = nullptr;
        if (archive_read_next_header(handle.get(), &header) < ARCHIVE_WARN) {
            return std::nullopt; // the end of the archive, or a header that cannot be read
        }
        QString entry = entryName(header, format);
        if (entry.startsWith(QLatin1String("./"))) { // as TAR tools name the top
            entry.remove(0, 2);
        }
        if (archive_entry_filetype(header) != AE_IFREG || entry.compare(name, Qt::CaseInsensitive) != 0) {
            if (format != ArchiveFormat::Zip) {
                bound.bytes -= qMax<la_int64_t>(0, archive_entry_size(header));
                if (--bound.entries < 0 || bound.bytes < 0) {
                    return std::nullopt; // too far in to unpack the way there
                }
            }
            if (archive_read_data_skip(handle.get()) < ARCHIVE_WARN) {
                return std::nullopt;
            }
            continue;
        }
        QByteArray data;
        while (data.size() < limit) {
            char block[16 * 1024];
            const la_ssize_t got =
                archive_read_data(handle.get(), block, size_t(qMin<qint64>(sizeof block, limit - data.size())));
            if (got < 0) {
                return std::nullopt; // damaged, or encrypted
            }
            if (got == 0) {
                break;
            }
            data.append(block, got);
        }
        return data;
    }
}
