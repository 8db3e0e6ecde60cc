/*
 * Answers how much space is free, what type a drive is and which medium it holds, for drives 1 and
 * 2. Each call goes through resolve(), which looks up the drive's entry afresh and reduces it to a
 * folder, a file or an error text; a mounted block device becomes the folder it is mounted on.
 * Folders are then measured with statvfs() and files handed to the opener given at construction.
 * The two queries report trouble as a return code, while medium() throws MediumError.
 */
#include "systemdrives.h"

#include "foldermedium.h"
#include "medium.h"
#include "privateprofile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/fd.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool validDrive(int drive)
{
    return drive == 1 || drive == 2;
}

// "\040" and the like stand for blanks, tabs, new lines and backslashes in mount tables.
QString unescapeMountField(const QByteArray &field)
{
    QByteArray text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QByteArray digits = field.mid(i + 1, 3);
        bool octal = false;
        // Only a backslash followed by three octal digits is decoded, so "A\040B" gives "A B"; a
        // backslash before anything else is kept as it stands.
        const int code = field.at(i) == '\\' && digits.size() == 3 ? digits.toInt(&octal, 8) : 0;
        if (octal) {
            text.append(char(code));
            // Skips the three digits; the loop's own step passes the backslash.
            i += 3;
        } else {
            text.append(field.at(i));
        }
    }
    return QFile::decodeName(text);
}

struct Space
{
    qint64 totalBytes;
    qint64 freeBytes;
};

std::optional<Space> folderSpace(const QString &folder)
{
    struct statvfs space
    {};
    if (statvfs(QFile::encodeName(folder).constData(), &space) != 0) {
        return std::nullopt;
    }
    // POSIX counts both block numbers in f_frsize units, not f_bsize: 2880 blocks of 512 make
    // 1474560 bytes. f_bavail leaves out the blocks reserved for root.
    return Space{qint64(space.f_blocks) * qint64(space.f_frsize), qint64(space.f_bavail) * qint64(space.f_frsize)};
}

// Runs an ioctl on a block device opened without waiting for a diskette.
template <typename Value>
bool deviceControl(const QString &device, unsigned long request, Value &value)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // ioctl() gets only an address, so Value must be the very type that the request writes.
    const bool done = ioctl(fd, request, &value) == 0;
    ::close(fd);
    return done;
}

} // namespace

// The first matching row wins. The device test is passed in, so the parsing itself touches no file
// system.
std::optional<QString> mountPointIn(const QByteArray &mountTable, const std::function<bool(const QString &)> &isDevice)
{
    for (const QByteArray &line : mountTable.split('\n')) {
        // Splitting has to come before unescaping: a blank inside a path is still "\040" here and
        // cannot break the field in two.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && isDevice(unescapeMountField(fields.at(0)))) {
            return unescapeMountField(fields.at(1));
        }
    }
    return std::nullopt;
}

// What a [Drives] entry names, looked at now.
struct SystemDrives::Source
{
    enum Kind { Nothing, Folder, File };
    Kind kind = Nothing;
    QString path;   // the folder to read (a mount point for a device) or the file
    QString device; // the block device, when the entry names one
    QString error;  // why the drive holds nothing
};

SystemDrives::SystemDrives(QString settingsPath, MediumOpener openFile, QString mountTable)
    : m_settingsPath(std::move(settingsPath))
    , m_openFile(std::move(openFile))
    , m_mountTable(std::move(mountTable))
{}

SystemDrives::Source SystemDrives::resolve(int drive) const
{
    // Every drive but 1 reads entry B, so callers check validDrive() first.
    QString entry = PrivateProfile::read(m_settingsPath, QStringLiteral("Drives"),
                                         drive == 1 ? QStringLiteral("A") : QStringLiteral("B"));
    if (entry.isEmpty()) {
        entry = drive == 1 ? QStringLiteral("/dev/fd0") : QStringLiteral("/dev/fd1");
    }
    Source source;
    struct stat info
    {};
    // stat() follows symbolic links, so an entry may be a link to a folder, device or file.
    if (stat(QFile::encodeName(entry).constData(), &info) != 0) {
        source.error = systemText(errno);
        return source;
    }
    if (S_ISDIR(info.st_mode)) {
        source.kind = Source::Folder;
        source.path = entry;
    } else if (S_ISREG(info.st_mode)) {
        source.kind = Source::File;
        source.path = entry;
    } else if (S_ISBLK(info.st_mode)) {
        // Set before the mount table is searched, so that GetFloppyDriveType() can question a
        // drive that is not mounted.
        source.device = entry;
        QFile table(m_mountTable);
        // A table that cannot be opened counts as empty, and the device is then reported as not
        // mounted.
        const QByteArray text = table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
        const dev_t wanted = info.st_rdev;
        // Devices are compared by number, not by name, so a table row that names the same device
        // by another path still matches.
        const std::optional<QString> mountPoint = mountPointIn(text, [wanted](const QString &device) {
            struct stat other
            {};
            return stat(QFile::encodeName(device).constData(), &other) == 0 && S_ISBLK(other.st_mode) &&
                   other.st_rdev == wanted;
        });
        if (mountPoint) {
            source.kind = Source::Folder;
            source.path = *mountPoint;
        } else {
            source.error = QStringLiteral("%1 is not mounted").arg(entry);
        }
    } else {
        source.error = QStringLiteral("%1 is neither a folder, a device nor a file").arg(entry);
    }
    return source;
}

// Turns the opener's MediumError into an empty result for the queries that answer with codes;
// other exceptions pass through.
std::optional<OpenedMedium> SystemDrives::openQuietly(const QString &file) const
{
    if (!m_openFile) {
        return std::nullopt;
    }
    try {
        return m_openFile(file);
    } catch (const MediumError &) {
        return std::nullopt;
    }
}

// freeKB is written only when Done is returned, and is rounded down: 1457663 free bytes give 1423.
// An unmounted device has kind Nothing and ends at NotReady.
int SystemDrives::GetFreeDiskSpaceKB(int drive, qint64 &freeKB)
{
    if (!validDrive(drive)) {
        return InvalidFreeSpaceParameter;
    }
    const Source source = resolve(drive);
    if (source.kind == Source::Folder) {
        if (const std::optional<Space> space = folderSpace(source.path)) {
            freeKB = space->freeBytes / 1024;
            return Done;
        }
    } else if (source.kind == Source::File) {
        if (const std::optional<OpenedMedium> opened = openQuietly(source.path)) {
            freeKB = opened->freeBytes / 1024;
            return Done;
        }
    }
    return NotReady;
}

int SystemDrives::GetFloppyDriveType(int drive, qint16 &type)
{
    if (!validDrive(drive)) {
        return InvalidTypeParameter;
    }
    const Source source = resolve(drive);
    // Comes before the folder case because a mounted device has both a device and a folder; the
    // device decides the type.
    if (!source.device.isEmpty()) {
        // The floppy driver knows the drive's type, diskette or not; other devices have a size.
        floppy_drive_params parameters{};
        if (deviceControl(source.device, FDGETDRVPRM, parameters)) {
            type = parameters.cmos;
            return Done;
        }
        quint64 bytes = 0;
        if (deviceControl(source.device, BLKGETSIZE64, bytes)) {
            type = driveTypeForSize(qint64(bytes));
            return Done;
        }
        return NotReady;
    }
    if (source.kind == Source::Folder) {
        if (const std::optional<Space> space = folderSpace(source.path)) {
            type = driveTypeForSize(space->totalBytes);
            return Done;
        }
    } else if (source.kind == Source::File) {
        if (const std::optional<OpenedMedium> opened = openQuietly(source.path)) {
            type = opened->driveType;
            return Done;
        }
    }
    return NotReady;
}

std::unique_ptr<Medium> SystemDrives::medium(int drive)
{
    if (!validDrive(drive)) {
        throw MediumError(systemText(EINVAL));
    }
    const Source source = resolve(drive);
    if (source.kind == Source::Folder) {
        return std::make_unique<FolderMedium>(source.path);
    }
    if (source.kind == Source::File) {
        // The opener is called directly here, not through openQuietly(), so its own MediumError
        // reaches the caller with its text.
        if (m_openFile) {
            if (std::optional<OpenedMedium> opened = m_openFile(source.path)) {
                return std::move(opened->medium);
            }
        }
        throw MediumError(QStringLiteral("%1 is not a medium Voldex can read").arg(source.path));
    }
    // Only kind Nothing gets here, and resolve() sets an error text on each path that leaves it
    // so.
    throw MediumError(source.error);
}
