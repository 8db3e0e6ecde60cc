#include "media/foldermedium.h"

#include "platform/nativename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the folder however the listing ends.
struct FolderHandle
{
    DIR *dir;
    ~FolderHandle() { closedir(dir); }
};

// The FAT attribute bits of an entry; none when the file system will not tell them.
quint32 fatAttributes(int folder, const char *name)
{
    // O_NONBLOCK keeps the open from waiting should the name have become a FIFO since it was
    // looked at.
    const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return 0;
    }
    quint32 attributes = 0;
    if (ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attributes) != 0) {
        attributes = 0;
    }
    close(fd);
    return attributes;
}

// The path (its bytes) with its links resolved; empty when it names nothing.
QByteArray canonicalPath(const QByteArray &path)
{
    char resolved[PATH_MAX];
    return realpath(path.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

// The value of the escape's digits in the base; -1 when one of them is none of its digits.
int escapedValue(QByteArrayView digits, int base)
{
    int value = 0;
    for (const char c : digits) {
        const int lower = std::tolower(uchar(c));
        // A character that is no digit gets the value of the base itself, so the one test below
        // rejects it along with digits too large: "8" in base 8 gives 8 and fails.
        const int digit = std::isdigit(lower) ? lower - '0' : std::isxdigit(lower) ? lower - 'a' + 10 : base;
        if (digit >= base) {
            return -1;
        }
        value = value * base + digit;
    }
    return value;
}

// The bytes with every escape decoded: the introducer ("\" in mount tables, "\x" in the names of
// the system's links) and that many digits of the base.
QByteArray decodeEscapes(const QByteArray &field, QByteArrayView introducer, qsizetype digits, int base)
{
    QByteArray text;
    const qsizetype length = introducer.size() + digits;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Near the end of the field the slice is shorter than an escape, so a cut-off escape is
        // copied as it stands.
        const QByteArrayView escape = QByteArrayView(field).sliced(i, std::min(length, field.size() - i));
        const int code = escape.size() == length && escape.startsWith(introducer)
                             ? escapedValue(escape.sliced(introducer.size()), base)
                             : -1;
        // Three octal digits can reach 511, more than a byte holds: "\040" gives 4 * 8 = 32, a
        // blank, while "\777" stays text. The loop's own step passes the last byte of the escape.
        if (code >= 0 && code < 256) {
            text.append(char(code));
            i += length - 1;
        } else {
            text.append(field.at(i));
        }
    }
    return text;
}

// The volume name of the first link of the folder that leads to the device; empty when none does.
QString linkTo(const QString &linkFolder, const QByteArray &device)
{
    // QDir::System is needed because the links lead to device nodes, not regular files. The order
    // by name settles which link wins when several lead to the device.
    const QFileInfoList links =
        QDir(linkFolder).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &link : links) {
        // The device must not be empty: a link that leads nowhere also resolves to empty and would
        // match.
        if (canonicalPath(QFile::encodeName(link.filePath())) == device) {
            return QString::fromUtf8(decodeEscapes(QFile::encodeName(link.fileName()), "\\x", 2, 16));
        }
    }
    return {};
}

// Why an entry of the medium is not opened as a file.
MediumError notAFile(const struct stat &info)
{
    return MediumError(S_ISDIR(info.st_mode) ? systemText(EISDIR) : QStringLiteral("Not a regular file"));
}

} // namespace

QString unescapeMountField(const QByteArray &field)
{
    return nameFromNative(decodeEscapes(field, "\\", 3, 8));
}

std::optional<QString> mountedDevice(const QByteArray &mountInfo, const QString &folder)
{
    std::optional<QString> device;
    for (const QByteArray &line : mountInfo.split('\n')) {
        // ID, parent, device number, root, mount point, options, optional fields up to "-",
        // then the file system's type and its source.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Six fixed fields come first, so the search starts at index 6. In "36 35 2:0 / /mnt rw -
        // vfat /dev/fd0 rw" the separator is at 6 and the source at 8.
        const qsizetype separator = fields.indexOf("-", 6);
        if (separator < 0 || separator + 2 >= fields.size() || unescapeMountField(fields.at(4)) != folder) {
            continue;
        }
        const QString source = unescapeMountField(fields.at(separator + 2));
        // A later mount covers an earlier one, so a source that is no path, such as "tmpfs", must
        // also clear the device found before.
        device = source.startsWith(u'/') ? std::optional(source) : std::nullopt;
    }
    return device;
}

FolderMedium::FolderMedium(QString root, MountFacts facts)
    : m_root(std::move(root))
    , m_facts(std::move(facts))
{
    struct statfs info
    {};
    // When statfs fails the medium counts as not FAT, and names starting with a dot are hidden.
    m_fat = statfs(nativeFromName(m_root).constData(), &info) == 0 && info.f_type == MSDOS_SUPER_MAGIC;
}

QString FolderMedium::fullPath(const QString &path) const
{
    return path.isEmpty() ? m_root : m_root + QLatin1Char('/') + path;
}

QList<MediumEntry> FolderMedium::list(const QString &folder)
{
    DIR *dir = opendir(nativeFromName(fullPath(folder)).constData());
    if (!dir) {
        throw MediumError(systemText(errno));
    }
    const FolderHandle handle{dir};
    // The descriptor belongs to the open folder and is closed with it, so it must not be closed
    // here.
    const int fd = dirfd(dir);
    QList<MediumEntry> entries;
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared here and after the calls below that may leave it set.
    errno = 0;
    while (const dirent *item = readdir(dir)) {
        const char *name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        struct stat info
        {};
        // Links are followed, so a link to a folder is listed as a folder. One whose target is
        // missing gives ENOENT and is left out like a vanished entry.
        if (fstatat(fd, name, &info, 0) != 0) {
            if (errno != ENOENT) {
                MediumEntry entry;
                entry.name = nameFromNative(name);
                entry.unreadable = systemText(errno);
                entry.hidden = !m_fat && name[0] == '.';
                entries.append(entry);
            }
            errno = 0;
            continue;
        }
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
            continue;
        }
        MediumEntry entry;
        entry.name = nameFromNative(name);
        entry.folder = S_ISDIR(info.st_mode);
        entry.size = entry.folder ? 0 : info.st_size;
        entry.modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec);
        if (m_fat) {
            const quint32 attributes = fatAttributes(fd, name);
            entry.hidden = attributes & ATTR_HIDDEN;
            entry.system = attributes & ATTR_SYS;
        } else {
            entry.hidden = name[0] == '.';
        }
        entries.append(entry);
        errno = 0;
    }
    if (errno != 0) {
        // A failure partway discards the entries gathered, so a caller never takes a partial list
        // for a whole one.
        throw MediumError(systemText(errno));
    }
    return entries;
}

std::unique_ptr<QIODevice> FolderMedium::open(const QString &path)
{
    // Only a regular file is opened: opening a FIFO waits for a writer, and a device may do
    // anything. The open itself never waits, and what it opened is looked at again, so a file
    // replaced by a FIFO between the two looks is refused all the same.
    const QByteArray native = nativeFromName(fullPath(path));
    struct stat info
    {};
    if (stat(native.constData(), &info) != 0) {
        throw MediumError(systemText(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        throw notAFile(info);
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        throw MediumError(systemText(errno));
    }
    auto file = std::make_unique<QFile>();
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw notAFile(info);
    }
    return file;
}

QByteArray FolderMedium::folderIdentity(const QString &folder)
{
    struct stat info
    {};
    if (stat(nativeFromName(fullPath(folder)).constData(), &info) != 0) {
        return {};
    }
    // Inode numbers are unique only within one file system, hence the device in front. Two paths
    // that lead to the same folder give the same text, such as "2049:131".
    return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino));
}

VolumeIdentity FolderMedium::volumeIdentity()
{
    QFile table(m_facts.mountInfo);
    // The mount table is compared by exact text, so a root reached through a link would match no
    // line unless resolved first.
    const QByteArray root = canonicalPath(nativeFromName(m_root));
    const std::optional<QString> device = !root.isEmpty() && table.open(QIODevice::ReadOnly)
                                              ? mountedDevice(table.readAll(), nameFromNative(root))
                                              : std::nullopt;
    // The source may itself be a link, and linkTo compares resolved paths.
    const QByteArray resolved = device ? canonicalPath(nativeFromName(*device)) : QByteArray();
    if (resolved.isEmpty()) {
        return {}; // no mount point, or a source that names nothing here ("/dev/root")
    }
    const VolumeIdentity linked{linkTo(m_facts.diskLinks + QStringLiteral("/by-label"), resolved),
                                linkTo(m_facts.diskLinks + QStringLiteral("/by-uuid"), resolved)};
    // A label or a UUID alone is enough to skip reading the device.
    if (!linked.isEmpty() || !m_facts.readDevice) {
        return linked;
    }
    return m_facts.readDevice(nameFromNative(resolved));
}
