#include "media/containers/archivedimage.h"

#include "platform/medium.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

bool isImageArchive(QByteArrayView head)
{
    return head.startsWith("PK\x03\x04") || head.startsWith("7z\xBC\xAF\x27\x1C") || head.startsWith("Rar!\x1A\x07");
}

QByteArray archivedImage(const QByteArray &archive, const QString &name, qint64 maxBytes)
{
    const std::unique_ptr<struct archive, decltype(&archive_read_free)> reader(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_7zip(reader.get());
    archive_read_support_format_rar(reader.get());
    archive_read_support_format_rar5(reader.get());
    const auto damaged = [&name, &reader] {
        return MediumError(QStringLiteral("%1 is a damaged archive: %2")
                               .arg(name, QString::fromLocal8Bit(archive_error_string(reader.get()))));
    };
    if (archive_read_open_memory(reader.get(), archive.constData(), size_t(archive.size())) != ARCHIVE_OK) {
        throw damaged();
    }
    QByteArray image;
    int files = 0;
    archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) != AE_IFREG) {
            continue; // a folder of the archive
        }
        if (++files > 1) {
            throw MediumError(
                QStringLiteral("%1 holds more than one file; Voldex reads an archive of one disk image as that disk.")
                    .arg(name));
        }
        char buffer[65536];
        la_ssize_t read = 0;
        while ((read = archive_read_data(reader.get(), buffer, sizeof buffer)) > 0) {
            if (image.size() + read > maxBytes) {
                throw MediumError(QStringLiteral("%1 holds a file larger than any diskette's image.").arg(name));
            }
            image.append(buffer, read);
        }
        if (read < 0) {
            throw damaged();
        }
    }
    if (status != ARCHIVE_EOF) {
        throw damaged();
    }
    if (files == 0) {
        throw MediumError(QStringLiteral("%1 is an archive that holds no disk image.").arg(name));
    }
    return image;
}
