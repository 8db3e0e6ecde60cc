#include "archives/zipdir.h"

#include "archives/centraldirectory.h"
#include "archives/zipsource.h"
#include "platform/drives.h"
#include "platform/medium.h"

#include <QIODevice>

#include <memory>

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

ZipDir::Result resultOf(int libzipError)
{
    switch (libzipError) {
    case ZIP_ER_NOZIP:
        return ZipDir::NotAZipFile;
    case ZIP_ER_INCONS:
        return ZipDir::Corrupt;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        // The medium stopped answering while the directory was read.
        return ZipDir::DriveNotReady;
    default:
        return ZipDir::OtherFailure;
    }
}

struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};

// Whether the file exists: each folder on the way and the file itself must be listed. A last
// entry that cannot be looked at counts as there: opening it then tells why it cannot be read.
bool exists(Medium &medium, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QString folder;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i == parts.size() - 1;
        const QList<MediumEntry> entries = medium.list(folder);
        const auto found = std::find_if(entries.cbegin(), entries.cend(), [&](const MediumEntry &entry) {
            return entry.name == parts.at(i) && entry.folder != last && !entry.volumeLabel;
        });
        if (found == entries.cend()) {
            return false;
        }
        folder = folder.isEmpty() ? parts.at(i) : folder + QLatin1Char('/') + parts.at(i);
    }
    return true;
}

} // namespace

QString ZipDirEntry::date() const
{
    const int year = ((dosDate >> 9) & 0x7F) + 1980;
    return twoDigits((dosDate >> 5) & 0x0F) + QLatin1Char('/') + twoDigits(dosDate & 0x1F) + QLatin1Char('/') +
           twoDigits(year % 100);
}

QString ZipDirEntry::time() const
{
    return twoDigits(dosTime >> 11) + QLatin1Char(':') + twoDigits((dosTime >> 5) & 0x3F) + QLatin1Char(':') +
           twoDigits((dosTime & 0x1F) * 2);
}

ZipDir::Result ZipDir::setArchiveFileName(Drives &drives, const QString &folderPath, const QString &fileName)
{
    reset();
    const std::optional<DrivePath> where = splitDrivePath(folderPath, fileName);
    if (!where || fileName.isEmpty()) {
        return FileNotFound;
    }
    std::unique_ptr<Medium> medium;
    try {
        medium = drives.medium(where->drive);
    } catch (const MediumError &) {
        return DriveNotReady;
    }
    return read(*medium, where->path);
}

ZipDir::Result ZipDir::read(Medium &medium, const QString &path)
{
    reset();
    std::unique_ptr<QIODevice> archive;
    try {
        if (!exists(medium, path)) {
            return FileNotFound;
        }
        archive = medium.open(path);
    } catch (const MediumError &error) {
        return unreadable(medium, error.text());
    }
    const Result result = readDirectory(*archive);
    return result == DriveNotReady ? unreadable(medium, archive->errorString()) : result;
}

ZipDir::Result ZipDir::unreadable(Medium &medium, const QString &text)
{
    try {
        medium.list(QString());
    } catch (const MediumError &) {
        return DriveNotReady;
    }
    m_failure = text;
    return Unreadable;
}

ZipDir::Result ZipDir::readDirectory(QIODevice &device)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = deviceSource(device, &error);
    std::unique_ptr<zip_t, ArchiveCloser> archive(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
    if (!archive) {
        if (source) {
            zip_source_free(source);
        }
        const Result result = resultOf(zip_error_code_zip(&error));
        zip_error_fini(&error);
        return result == NotAZipFile && holdsEndRecord(device) ? Corrupt : result;
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    const std::optional<QList<DosStamp>> stamps = centralDirectoryStamps(device, count);
    if (!stamps) {
        return Corrupt;
    }
    QList<ZipDirEntry> entries;
    entries.reserve(count);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0) {
            return resultOf(zip_error_code_zip(zip_get_error(archive.get())));
        }
        ZipDirEntry entry;
        entry.name = (stat.valid & ZIP_STAT_NAME) ? QString::fromUtf8(stat.name) : QString();
        entry.compressedSize = qint64(stat.comp_size);
        entry.uncompressedSize = qint64(stat.size);
        entry.method = stat.comp_method;
        entry.dosDate = stamps->at(i).date;
        entry.dosTime = stamps->at(i).time;
        entries.append(entry);
    }
    m_entries = std::move(entries);
    return Read;
}
