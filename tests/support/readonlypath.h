#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a file or folder read-only while it lives. Permission bits do not stop root, so for root
// it sets the immutable attribute instead, where the file system has one; holds() tells whether
// the path really cannot be written now.
class ReadOnlyPath final
{
    Q_DISABLE_COPY_MOVE(ReadOnlyPath)

public:
    explicit ReadOnlyPath(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        struct stat info
        {};
        if (::stat(m_path.constData(), &info) != 0) {
            return;
        }
        m_mode = info.st_mode & 07777;
        if (::geteuid() != 0) {
            m_changed = ::chmod(m_path.constData(), m_mode & ~mode_t(0222)) == 0;
        } else {
            m_changed = setImmutable(true);
            m_immutable = m_changed;
        }
    }

    ~ReadOnlyPath()
    {
        if (m_immutable) {
            setImmutable(false);
        } else if (m_changed) {
            ::chmod(m_path.constData(), m_mode);
        }
    }

    bool holds() const { return m_changed && ::access(m_path.constData(), W_OK) != 0; }

private:
    bool setImmutable(bool on) const
    {
        const int handle = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (handle < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(handle);
        return done;
    }

    QByteArray m_path;
    mode_t m_mode = 0;
    bool m_changed = false;
    bool m_immutable = false;
};
