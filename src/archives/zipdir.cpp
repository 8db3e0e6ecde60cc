#include "archives/zipdir.h"

#include "archives/archivereaders.h"
#include "archives/centraldirectory.h"
#include "platform/dosdatetime.h"
#include "platform/drives.h"
#include "platform/medium.h"

#include <QDateTime>
#include <QIODevice>
#include <QRegularExpression>

#include <memory>

namespace {

// Three fields of two digits each (0 to 99) with the separator between them: "03/07/98". Written
// straight into the text, as an archive of 65,535 entries asks for this twice an entry.
QString threeFields(int first, int second, int third, char16_t separator)
{
    const auto digit = [](int value) { return QChar(char16_t(u'0' + value)); };
    const QChar text[] = {digit(first / 10 % 10), digit(first % 10), QChar(separator),       digit(second / 10 % 10),
                          digit(second % 10),     QChar(separator),  digit(third / 10 % 10), digit(third % 10)};
    return QString(text, std::size(text));
}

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

// The number of a diskette labelled as one of a spanned archive ("PKBACK# 002"); 0 for another.
int spannedDisketteNumber(Medium &medium)
{
    static const QRegularExpression label(QStringLiteral("^PKBACK# (\\d{3})$"));
    for (const MediumEntry &entry : medium.list(QString())) {
        if (const QRegularExpressionMatch match = label.match(entry.name.trimmed());
            entry.volumeLabel && match.hasMatch()) {
            return match.captured(1).toInt();
        }
    }
    return 0;
}

} // namespace

QString ZipDirEntry::date() const
{
    const QDate day = dosDay(dosDate);
    return threeFields(day.month(), day.day(), day.year() % 100, u'/');
}

QString ZipDirEntry::time() const
{
    const QTime clock = dosClock(dosTime);
    return threeFields(clock.hour(), clock.minute(), clock.second(), u':');
}

void ZipDirEntry::setModified(qint64 secondsSinceEpoch)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
    const QDate day = local.date();
    if (day.year() < 1980) {
        dosDate = (1 << 5) | 1;
        dosTime = 0;
        return;
    }
    if (day.year() > 2107) {
        dosDate = (127 << 9) | (12 << 5) | 31;
        dosTime = (23 << 11) | (59 << 5) | 29;
        return;
    }
    const QTime clock = local.time();
    dosDate = quint16(((day.year() - 1980) << 9) | (day.month() << 5) | day.day());
    dosTime = quint16((clock.hour() << 11) | (clock.minute() << 5) | (clock.second() / 2));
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
    try {
        if (!exists(medium, path)) {
            return FileNotFound;
        }
    } catch (const MediumError &error) {
        return unreadable(medium, error.text());
    }
    return readFound(medium, path);
}

ZipDir::Result ZipDir::readListed(Medium &medium, const QString &path)
{
    reset();
    return readFound(medium, path);
}

ZipDir::Result ZipDir::readFound(Medium &medium, const QString &path)
{
    std::unique_ptr<QIODevice> archive;
    try {
        archive = medium.open(path);
    } catch (const MediumError &error) {
        return unreadable(medium, error.text());
    }
    m_format = archiveFormatOfName(path).value_or(ArchiveFormat::Zip);
    const ArchiveListing directory = readArchiveListing(*archive, m_format);
    if (directory.result == DriveNotReady) {
        return unreadable(medium, archive->errorString());
    }
    m_entries = directory.entries;
    m_spannedPart = directory.spannedPart;
    if (m_format != ArchiveFormat::Zip || (directory.result != NotAZipFile && directory.result != SpannedPart)) {
        return directory.result;
    }
    // A diskette of a spanned archive between the first and the last starts with no mark of its
    // own: its label tells it.
    try {
        if (const int number = spannedDisketteNumber(medium); number > 0) {
            m_spannedPart = number;
            return SpannedPart;
        }
    } catch (const MediumError &) {
        return DriveNotReady;
    }
    return directory.result;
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
