#include "logging/watchedmedium.h"

#include "logging/loggingprogress.h"

#include <QIODevice>

namespace {

// A file of the medium, read through without a buffer of its own, so each read the reader asks
// for is one read of the file and one count.
class WatchedFile final : public QIODevice
{
public:
    WatchedFile(std::unique_ptr<QIODevice> file, LoggingProgress &progress)
        : m_file(std::move(file))
        , m_progress(progress)
    {
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return m_file->isSequential(); }
    qint64 size() const override { return m_file->size(); }
    bool seek(qint64 position) override { return QIODevice::seek(position) && m_file->seek(position); }

protected:
    qint64 readData(char *data, qint64 maximum) override
    {
        const qint64 read = m_file->read(data, maximum);
        if (read < 0) {
            setErrorString(m_file->errorString());
            return -1;
        }
        if (!m_progress.dataRead(read)) {
            setErrorString(QStringLiteral("Cancelled"));
            return -1;
        }
        return read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> m_file;
    LoggingProgress &m_progress;
};

} // namespace

WatchedMedium::WatchedMedium(std::unique_ptr<Medium> medium, LoggingProgress &progress)
    : m_medium(std::move(medium))
    , m_progress(progress)
{}

std::unique_ptr<QIODevice> WatchedMedium::open(const QString &path)
{
    return std::make_unique<WatchedFile>(m_medium->open(path), m_progress);
}
