#include "cli/clicommands.h"
#include "cli/cliinterrupt.h"
#include "cli/clirun.h"
#include "cli/commandroutines.h"
#include "listings/export.h"
#include "platform/nativename.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What is at a path that an export does not write to, or nothing when it may.
QString refusedKind(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    if (S_ISBLK(mode)) {
        return QStringLiteral("a block device");
    }
    return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISREG(mode) ? QString() : QStringLiteral("not a file");
}

// Where an export goes. A regular file, or a path with nothing there, is replaced whole once every
// row is in (replaced); standard output, a character device (a terminal, /dev/null) or a FIFO is
// written in place, as the shell's > writes it; a folder, a socket or a block device is refused.
struct ExportTarget
{
    QString name;
    std::unique_ptr<QFileDevice> device;
    QSaveFile *replaced = nullptr;
};

ExportTarget openTarget(const QString &path)
{
    ExportTarget target{path, nullptr, nullptr};
    if (path.isEmpty() || path == QLatin1String("/dev/stdout")) {
        auto out = std::make_unique<QFile>();
        out->open(stdout, QIODevice::WriteOnly);
        target.device = std::move(out);
        return target;
    }
    const QByteArray native = nativeFromName(path);
    struct stat status = {};
    const bool exists = ::stat(native.constData(), &status) == 0;
    if (!exists && errno != ENOENT) {
        throw Failure{QStringLiteral("Cannot write %1: %2").arg(path, systemText(errno))};
    }
    if (!exists || S_ISREG(status.st_mode)) {
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly)) {
            throw Failure{QStringLiteral("Cannot write %1: %2").arg(path, file->errorString())};
        }
        target.replaced = file.get();
        target.device = std::move(file);
        return target;
    }
    if (const QString kind = refusedKind(status.st_mode); !kind.isEmpty()) {
        throw Failure{QStringLiteral("Cannot write the export to %1: it is %2.").arg(path, kind)};
    }
    // A FIFO's open waits for its reader; Ctrl+C ends the wait.
    int descriptor = -1;
    do {
        descriptor = ::open(native.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR && !interrupted());
    if (descriptor < 0) {
        if (interrupted()) {
            throw Failure{QStringLiteral("Cancelled: nothing was written to %1.").arg(path), CliInterrupted};
        }
        throw Failure{QStringLiteral("Cannot write %1: %2").arg(path, systemText(errno))};
    }
    // What was opened is what was looked at, not something put there since.
    if (::fstat(descriptor, &status) != 0 || !(S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))) {
        ::close(descriptor);
        throw Failure{QStringLiteral("Cannot write the export to %1: it changed while it was opened.").arg(path)};
    }
    auto device = std::make_unique<QFile>();
    device->open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    target.device = std::move(device);
    return target;
}

// The export's output, which fails every write once Ctrl+C was pressed, so the export stops at
// its next row.
class StopsOnInterrupt final : public QIODevice
{
public:
    explicit StopsOnInterrupt(QIODevice &target)
        : m_target(target)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (interrupted()) {
            setErrorString(QStringLiteral("cancelled"));
            return -1;
        }
        const qint64 written = m_target.write(data, size);
        if (written < 0) {
            setErrorString(m_target.errorString());
        }
        return written;
    }

private:
    QIODevice &m_target;
};

} // namespace

int exportCommand(CliRun &run)
{
    run.expectArguments(0);
    ExportRequest request;
    const QString format = run.isSet(CliOption::Format) ? run.value(CliOption::Format) : QString();
    if (format == QLatin1String("html")) {
        request.format = ExportFormat::Html;
    } else if (!format.isEmpty() && format != QLatin1String("csv")) {
        throw UsageError{QStringLiteral("export's --format takes csv or html.")};
    }
    if (run.isSet(CliOption::Disk)) {
        request.scope = ExportScope::Disk;
        request.diskId = run.disk(typedText(run.value(CliOption::Disk))).ID;
    }
    const ExportTarget target =
        openTarget(run.isSet(CliOption::Output) ? absoluteName(run.value(CliOption::Output)) : QString());
    StopsOnInterrupt out(*target.device);
    const ExportOutcome outcome = exportListing(run.catalog(), request, out);
    if (interrupted()) {
        throw Failure{target.replaced ? QStringLiteral("Cancelled: nothing was written to %1.").arg(target.name)
                                      : QStringLiteral("Cancelled: the export stopped part-way."),
                      CliInterrupted};
    }
    if (!outcome.failure.isEmpty()) {
        throw Failure{outcome.failure};
    }
    // A file is written whole or not at all: it replaces the old one only once every row is in.
    if (target.replaced ? !target.replaced->commit() : !target.device->flush()) {
        throw Failure{QStringLiteral("Cannot write %1: %2")
                          .arg(target.name.isEmpty() ? QStringLiteral("the standard output") : target.name,
                               target.device->errorString())};
    }
    return CliDone;
}
