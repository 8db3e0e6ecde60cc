/*
 * Turns a drive number into something that can be read. The number picks a [Drives] entry or a
 * default, stat tells what the entry's path is, and the result names a folder to read, a file to
 * open or the reason there is neither. Queries for a valid drive go through resolve() afresh, so a
 * diskette mounted between two calls is noticed; the only state that changes between calls is what
 * setEntry stored. An opener's MediumError becomes "nothing" in the number and format queries,
 * while medium() lets it through to the caller. checkDriveEntry applies the same classification to
 * a path that is not yet in the settings.
 */
#include "media/systemdrives.h"

#include "media/foldermedium.h"
#include "platform/homefolder.h"
#include "platform/medium.h"
#include "platform/nativename.h"
#include "platform/privateprofile.h"

#include <QDir>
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

// What a path names, by the file system alone.
struct PathKind
{
    // Missing is also what a default-constructed PathKind holds. Folder, File and Device come with
    // an empty error; the other two kinds carry a text fit to show.
    enum Kind { Missing, Folder, File, Device, Other };
    Kind kind = Missing;
    dev_t device = 0; // a block device's number
    QString error;    // why it is missing, or what it is instead
};

// Classifies by stat, which follows symbolic links, so a link to /dev/fd0 counts as the device
// itself. Every failure of stat yields Missing, whatever its cause; ENOENT and ENOTDIR (a file
// where the path needs a folder) get the plain text, others the system's reason.
PathKind kindOf(const QString &path)
{
    struct stat info
    {};
    if (stat(nativeFromName(path).constData(), &info) != 0) {
        // Saved at once, since the calls that build the message may change errno.
        const int error = errno;
        return {PathKind::Missing, 0,
                error == ENOENT || error == ENOTDIR
                    ? QStringLiteral("%1 does not exist.").arg(path)
                    : QStringLiteral("Cannot reach %1: %2").arg(path, systemText(error))};
    }
    if (S_ISDIR(info.st_mode)) {
        return {PathKind::Folder, 0, {}};
    }
    if (S_ISREG(info.st_mode)) {
        return {PathKind::File, 0, {}};
    }
    if (S_ISBLK(info.st_mode)) {
        return {PathKind::Device, info.st_rdev, {}};
    }
    return {PathKind::Other, 0, QStringLiteral("%1 is neither a folder, a device nor a file").arg(path)};
}

QString unreadableFile(const QString &path)
{
    return QStringLiteral("%1 is not a medium Voldex can read").arg(path);
}

struct Space
{
    qint64 totalBytes;
    qint64 freeBytes;
};

// Both counts are in units of f_frsize, and are widened before multiplying so that large volumes
// do not overflow. f_bavail leaves out blocks reserved for root, so the free figure is what an
// ordinary user can still fill.
std::optional<Space> folderSpace(const QString &folder)
{
    struct statvfs space
    {};
    if (statvfs(nativeFromName(folder).constData(), &space) != 0) {
        return std::nullopt;
    }
    return Space{qint64(space.f_blocks) * qint64(space.f_frsize), qint64(space.f_bavail) * qint64(space.f_frsize)};
}

// Runs an ioctl on a block device opened without waiting for a diskette.
template <typename Value>
bool deviceControl(const QString &device, unsigned long request, Value &value)
{
    // O_NONBLOCK lets the open succeed on an empty floppy drive. Value must be the type the
    // request fills in, because the kernel writes straight into it.
    const int fd = ::open(nativeFromName(device).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool done = ioctl(fd, request, &value) == 0;
    ::close(fd);
    return done;
}

} // namespace

QString driveKey(int drive)
{
    return drive == 2 ? QStringLiteral("B") : QStringLiteral("A");
}

QString defaultDriveEntry(int drive)
{
    return drive == 2 ? QStringLiteral("/dev/fd1") : QStringLiteral("/dev/fd0");
}

DriveEntryCheck checkDriveEntry(const QString &path, const MediumOpener &openFile)
{
    QString entry = path.trimmed();
    if (entry.isEmpty()) {
        return {entry, false, QStringLiteral("Name a folder, a device or an image file.")};
    }
    // Only "~" and "~/" are expanded; "~other/x" stays as typed. mid(1) keeps the slash: with the
    // home folder /home/u, " ~/disks/../a.img " is trimmed, becomes /home/u/disks/../a.img and is
    // cleaned to /home/u/a.img.
    if (entry == u'~' || entry.startsWith(QLatin1String("~/"))) {
        entry = userHome() + entry.mid(1);
    }
    entry = QDir::cleanPath(absoluteName(entry));
    const PathKind found = kindOf(entry);
    switch (found.kind) {
    case PathKind::Folder:
        return {entry, true, QStringLiteral("Folder")};
    case PathKind::Device:
        return {entry, true, QStringLiteral("Device")};
    case PathKind::File:
        try {
            // The file is really opened as a medium and closed again at once, so a file that has
            // the right kind but is damaged is refused here with the reader's own text.
            if (openFile && openFile(entry)) {
                return {entry, true, QStringLiteral("Image file")};
            }
            return {entry, false, unreadableFile(entry)};
        } catch (const MediumError &error) {
            return {entry, false, error.text()};
        }
    case PathKind::Missing:
    case PathKind::Other:
        break;
    }
    return {entry, false, found.error};
}

VolumeIdentity deviceIdentity(const MediumOpener &openFile, const QString &device)
{
    try {
        // An empty std::function throws when called, hence the test. A missing opener, a refused
        // device and a MediumError all end as an empty identity.
        const std::optional<OpenedMedium> opened = openFile ? openFile(device) : std::nullopt;
        return opened ? opened->medium->volumeIdentity() : VolumeIdentity();
    } catch (const MediumError &) {
        return {};
    }
}

std::optional<QString> mountPointIn(const QByteArray &mountTable, const std::function<bool(const QString &)> &isDevice)
{
    // Fields are split before they are decoded, because a blank inside a path is escaped in the
    // table: "/dev/fd0 /media/my\040disk vfat rw 0 0" gives /media/my disk. The empty piece after
    // the last newline has fewer than two fields and is skipped.
    for (const QByteArray &line : mountTable.split('\n')) {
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
    QString path;         // the folder to read (a mount point for a device) or the file
    QString device;       // the block device, when the entry names one
    QString error;        // why the drive holds nothing
    bool missing = false; // the entry names a path that does not exist
};

SystemDrives::SystemDrives(QString settingsPath, MediumOpener openFile, QString mountTable)
    : m_settingsPath(std::move(settingsPath))
    , m_openFile(std::move(openFile))
    , m_mountTable(std::move(mountTable))
{}

void SystemDrives::setEntry(int drive, const QString &entry)
{
    // The assertion disappears in release builds; at() then still throws std::out_of_range for a
    // bad drive number.
    Q_ASSERT(validDrive(drive));
    m_entries.at(drive - 1) = entry;
}

// Expects a drive that validDrive accepts, which callers check first. An entry from setEntry wins
// over the settings file, and the two differ when empty: an empty fixed entry means the drive is
// not in use, an empty one in the file means the default device.
SystemDrives::Source SystemDrives::resolve(int drive) const
{
    const std::optional<QString> &fixed = m_entries.at(drive - 1);
    QString entry =
        fixed ? *fixed : PrivateProfile::readPath(m_settingsPath, QStringLiteral("Drives"), driveKey(drive));
    Source source;
    if (entry.isEmpty() && fixed) {
        source.error = QStringLiteral("Drive %1: is not in use").arg(driveKey(drive));
        return source;
    }
    if (entry.isEmpty()) {
        entry = defaultDriveEntry(drive);
    }
    const PathKind found = kindOf(entry);
    switch (found.kind) {
    case PathKind::Folder:
        source.kind = Source::Folder;
        source.path = entry;
        break;
    case PathKind::File:
        source.kind = Source::File;
        source.path = entry;
        break;
    case PathKind::Device: {
        source.device = entry;
        QFile table(m_mountTable);
        const QByteArray text = table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
        const dev_t wanted = found.device;
        // Devices are compared by number, not by name, so an entry and a mount table that use
        // different names for one device still match. Sources such as "proc" or "tmpfs" are
        // dropped by the block device test. A table that cannot be opened reads as empty, hence as
        // not mounted.
        const std::optional<QString> mountPoint = mountPointIn(text, [wanted](const QString &device) {
            const PathKind other = kindOf(device);
            return other.kind == PathKind::Device && other.device == wanted;
        });
        if (mountPoint) {
            source.kind = Source::Folder;
            source.path = *mountPoint;
        } else {
            source.error = QStringLiteral("%1 is not mounted").arg(entry);
        }
        break;
    }
    case PathKind::Missing:
    case PathKind::Other:
        source.error = found.error;
        source.missing = found.kind == PathKind::Missing;
        break;
    }
    return source;
}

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

int SystemDrives::GetFreeDiskSpaceKB(int drive, qint64 &freeKB)
{
    if (!validDrive(drive)) {
        return InvalidFreeSpaceParameter;
    }
    const Source source = resolve(drive);
    if (source.kind == Source::Folder) {
        if (const std::optional<Space> space = folderSpace(source.path)) {
            // Whole kilobytes, rounded down: 1,457,664 free bytes give 1423. On NotReady freeKB is
            // left untouched.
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
    // Asked before the folder case because a mounted device has both a device and a folder; the
    // drive itself is the better source. If neither request succeeds the answer is NotReady,
    // without falling back to the mount point's size.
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

std::optional<std::pair<QString, QString>> SystemDrives::mediumFormat(int drive)
{
    // An invalid drive gets a default Source, whose kind is Nothing, so it falls through to the
    // empty result without reaching resolve().
    const Source source = validDrive(drive) ? resolve(drive) : Source();
    if (source.kind == Source::File) {
        if (const std::optional<OpenedMedium> opened = openQuietly(source.path); opened && !opened->format.isEmpty()) {
            return std::pair{opened->format, opened->capacity};
        }
    }
    return std::nullopt;
}

QString SystemDrives::unreadImageText(int drive)
{
    const Source source = validDrive(drive) ? resolve(drive) : Source();
    if (source.kind == Source::File && m_openFile) {
        try {
            // Opened only for the exception it may throw; the medium is discarded. The text stays
            // empty when the opener returns without throwing.
            m_openFile(source.path);
        } catch (const MediumError &error) {
            return error.text();
        }
    }
    return {};
}

QString SystemDrives::missingPathText(int drive)
{
    const Source source = validDrive(drive) ? resolve(drive) : Source();
    return source.missing ? source.error : QString();
}

std::unique_ptr<Medium> SystemDrives::medium(int drive)
{
    if (!validDrive(drive)) {
        throw MediumError(systemText(EINVAL));
    }
    const Source source = resolve(drive);
    if (source.kind == Source::Folder) {
        MountFacts facts;
        // The lambda holds its own copy of the opener, not this object, so the medium may outlive
        // the SystemDrives that made it.
        facts.readDevice = [openFile = m_openFile](const QString &device) { return deviceIdentity(openFile, device); };
        return std::make_unique<FolderMedium>(source.path, std::move(facts));
    }
    if (source.kind == Source::File) {
        if (m_openFile) {
            // A MediumError thrown here passes to the caller with the reader's text; the general
            // text below is for files that no reader takes.
            if (std::optional<OpenedMedium> opened = m_openFile(source.path)) {
                return std::move(opened->medium);
            }
        }
        throw MediumError(unreadableFile(source.path));
    }
    throw MediumError(source.error);
}
