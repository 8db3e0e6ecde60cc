/*
 * Unpacks the files of a ZIP, 7z or RAR archive held in memory, using libarchive. archivedFiles
 * walks the entries and stops as soon as the unpacked data passes a limit, and archivedImage is
 * the case of a single file built on it.
 */
#include "media/containers/archivedimage.h"

#include "platform/medium.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

bool isImageArchive(QByteArrayView head)
{
    // The ZIP signature is that of a file's header, so a ZIP without entries, which starts
    // otherwise, is not recognised.
    return head.startsWith("PK\x03\x04") || head.startsWith("7z\xBC\xAF\x27\x1C") || head.startsWith("Rar!\x1A\x07");
}

QList<ArchivedFile> archivedFiles(const QByteArray &archive, const QString &name, qint64 maxBytes, qint64 maxTotal)
{
    // Frees the reader on every way out, the throws included.
    const std::unique_ptr<struct archive, decltype(&archive_read_free)> reader(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_7zip(reader.get());
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    // Takes libarchive's message at the moment of the call, so call it right after the step that
    // failed.
    const auto damaged = [&name, &reader] {
        return MediumError(QStringLiteral("%1 is a damaged archive: %2")
                               .arg(name, QString::fromLocal8Bit(archive_error_string(reader.get()))));
    };
    if (archive_read_open_memory(reader.get(), archive.constData(), size_t(archive.size())) != ARCHIVE_OK) {
        throw damaged();
    }
    QList<ArchivedFile> files;
    qint64 total = 0;
    archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) != AE_IFREG) {
            continue; // a folder of the archive
        }
        // Null when the name can't be given as UTF-8; the raw name is then read in the local
        // encoding.
        const char *path = archive_entry_pathname_utf8(entry);
        ArchivedFile &file = files.emplaceBack();
        file.name = path ? QString::fromUtf8(path) : QString::fromLocal8Bit(archive_entry_pathname(entry));
        char buffer[65536];
        la_ssize_t read = 0;
        while ((read = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) {
            total += read;
            // Tested before the piece is kept, so a small archive that unpacks to a huge size is
            // stopped early. Reaching a limit exactly is allowed.
            if (file.bytes.size() + read > maxBytes || total > maxTotal) {
                throw MediumError(QStringLiteral("%1 holds more than the images of diskettes do.").arg(name));
            }
            file.bytes.append(buffer, read);
        }
        if (read < 0) {
            throw damaged();
        }
    }
    // Only the end of the archive is a good ending: any other status that stops the loop, a
    // warning included, counts as damage.
    if (status != ARCHIVE_EOF) {
        throw damaged();
    }
    if (files.isEmpty()) {
        throw MediumError(QStringLiteral("%1 is an archive that holds no disk image.").arg(name));
    }
    return files;
}

QByteArray archivedImage(const QByteArray &archive, const QString &name, qint64 maxBytes)
{
    // The limit serves for the total too, so several files that together exceed it throw for their
    // size before they are counted.
    QList<ArchivedFile> files = archivedFiles(archive, name, maxBytes, maxBytes);
    if (files.size() > 1) {
        throw MediumError(
            QStringLiteral("%1 holds more than one file; each is a disk of its own, which add-images adds.").arg(name));
    }
    // There is a first file, since archivedFiles throws when it finds none.
    return std::move(files.first().bytes);
}
