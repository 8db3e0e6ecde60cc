#include "media/foldermedium.h"

#include "platform/nativename.h"

#include <cerrno>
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

} // namespace

FolderMedium::FolderMedium(QString root)
    : m_root(std::move(root))
{
    struct statfs info
    {};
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
    const int fd = dirfd(dir);
    QList<MediumEntry> entries;
    errno = 0;
    while (const dirent *item = readdir(dir)) {
        const char *name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        struct stat info
        {};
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
        throw MediumError(systemText(errno));
    }
    return entries;
}

std::unique_ptr<QIODevice> FolderMedium::open(const QString &path)
{
    std::unique_ptr<QFile> file = openNativeFile(fullPath(path));
    if (!file) {
        throw MediumError(systemText(errno));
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
    return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino));
}
