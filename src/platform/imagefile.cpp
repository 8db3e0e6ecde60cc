/*
 * Opens an image for the image readers and words their errors. openImageFile looks at the kind of
 * path first: a block device is wrapped in BlockDevice with the size the kernel reports, and
 * anything else goes through openNativeFile. Failures leave as MediumError.
 */
#include "platform/imagefile.h"

#include "platform/nativename.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString cannotRead(const QString &path)
{
    // Reads errno, so it must run before another system call can change it.
    return QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}

// A block device read at any place: a file of the file system reports no size for one, and reads
// it only in order.
class BlockDevice final : public QIODevice
{
public:
    // Takes over the descriptor, which the destructor closes.
    BlockDevice(int fd, qint64 size)
        : m_fd(fd)
        , m_size(size)
    {
        // Unbuffered, so that pos() in readData is the position to read from.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~BlockDevice() override { ::close(m_fd); }
    Q_DISABLE_COPY_MOVE(BlockDevice)

    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // pread takes its place from pos() and ignores the descriptor's own offset. The count is
        // cut to what remains: 512 bytes wanted 100 before the end ask for 100, and at the end for
        // 0.
        const ssize_t done = pread(m_fd, data, size_t(std::min(maxSize, m_size - pos())), pos());
        if (done < 0) {
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
            return -1;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    int m_fd;
    qint64 m_size;
};

std::unique_ptr<QIODevice> openBlockDevice(const QString &path)
{
    const int fd = ::open(nativeFromName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw MediumError(cannotRead(path));
    }
    quint64 bytes = 0;
    if (ioctl(fd, BLKGETSIZE64, &bytes) != 0) {
        // Built before the close, which may overwrite errno.
        const MediumError error(cannotRead(path));
        ::close(fd);
        throw error;
    }
    return std::make_unique<BlockDevice>(fd, qint64(bytes));
}

} // namespace

std::unique_ptr<QIODevice> openImageFile(const QString &path)
{
    struct stat info
    {};
    // When stat fails, the path goes on to openNativeFile, whose own failure supplies the reason.
    if (stat(nativeFromName(path).constData(), &info) == 0 && S_ISBLK(info.st_mode)) {
        return openBlockDevice(path);
    }
    std::unique_ptr<QFile> file = openNativeFile(path);
    if (!file) {
        throw MediumError(cannotRead(path));
    }
    return file;
}

MediumError damagedImageFolder(const QString &path, const QString &imageName)
{
    if (path.isEmpty()) {
        return MediumError(QStringLiteral("The root folder of %1 is damaged.").arg(imageName));
    }
    return MediumError(QStringLiteral("The folder %1 in %2 is damaged.").arg(path, imageName));
}
