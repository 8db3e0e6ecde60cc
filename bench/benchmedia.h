#pragma once

// What the benchmarks of the logging flows make their media with: trees of files of known sizes
// and times, the tools that write images, and a medium in drive A: as the settings name it.

#include "media/systemdrives.h"
#include "platform/privateprofile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <ctime>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace BenchMedia {

// A fixed time, so every round and every tree carries the same stamps.
constexpr time_t baseTime = 946728000; // 2000-01-01 12:00 UTC

// A file of size bytes, modified then.
inline void writeFile(const QString &path, qsizetype size, time_t modified)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    out.write(QByteArray(size, 'x'));
    out.close();
    const struct timespec times[2] = {{modified, 0}, {modified, 0}};
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// files files spread over folders first-level folders, DIR000 to DIR199, of FILE00000.TXT and on.
inline void makeTree(const QString &root, int files, int folders, qsizetype largest)
{
    for (int folder = 0; folder < folders; ++folder) {
        QDir().mkpath(QStringLiteral("%1/DIR%2").arg(root).arg(folder, 3, 10, QLatin1Char('0')));
    }
    for (int file = 0; file < files; ++file) {
        writeFile(QStringLiteral("%1/DIR%2/F%3.TXT")
                      .arg(root)
                      .arg(file % folders, 3, 10, QLatin1Char('0'))
                      .arg(file, 6, 10, QLatin1Char('0')),
                  1 + file % largest, baseTime + time_t(file) * 2);
    }
}

// A medium in drive A:, as the [Drives] entry of a settings file names it.
struct Drive
{
    Drive(const QString &work, const QString &name, const QString &medium, MediumOpener opener = {})
        : settings(work + QLatin1Char('/') + name + QStringLiteral(".ini"))
    {
        PrivateProfile::write(settings, QStringLiteral("Drives"), QStringLiteral("A"), medium);
        drives.emplace(settings, std::move(opener));
    }

    QString settings;
    std::optional<SystemDrives> drives;
};

// Runs a tool to its end; a failure ends the benchmark.
inline void tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    }
}

// A 1.44 MB FAT12 diskette image made with mkfs.fat, the folders of source copied in with mcopy.
inline void makeFatImage(const QString &image, const QString &source)
{
    tool(QStringLiteral("mkfs.fat"),
         {QStringLiteral("-C"), QStringLiteral("-F"), QStringLiteral("12"), image, QStringLiteral("1440")});
    QStringList copy{QStringLiteral("-i"), image, QStringLiteral("-s"), QStringLiteral("-m")};
    for (const QString &folder : QDir(source).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        copy.append(source + QLatin1Char('/') + folder);
    }
    copy.append(QStringLiteral("::"));
    tool(QStringLiteral("mcopy"), copy);
}

} // namespace BenchMedia
