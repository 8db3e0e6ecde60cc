#pragma once

#include "platform/drives.h"
#include "platform/medium.h"

#include <memory>

class LoggingProgress;

// A medium whose files are read under a logging command's progress: every block read from them
// is counted there (LoggingProgress::dataRead), and once the command is cancelled the next read
// fails. So a cancel stops the long read of an archive (a compressed TAR unpacked to list it)
// within a block, and the reader's caller then throws LoggingCancelled (checkCancelled).
class WatchedMedium final : public Medium
{
public:
    WatchedMedium(std::unique_ptr<Medium> medium, LoggingProgress &progress);

    QList<MediumEntry> list(const QString &folder) override { return m_medium->list(folder); }
    std::unique_ptr<QIODevice> open(const QString &path) override;
    QByteArray folderIdentity(const QString &folder) override { return m_medium->folderIdentity(folder); }
    VolumeIdentity volumeIdentity() override { return m_medium->volumeIdentity(); }
    DumpQuality dumpQuality() override { return m_medium->dumpQuality(); }

private:
    std::unique_ptr<Medium> m_medium;
    LoggingProgress &m_progress;
};

// The drives with the media they hold watched so.
class WatchedDrives final : public Drives
{
public:
    WatchedDrives(Drives &drives, LoggingProgress &progress)
        : m_drives(drives)
        , m_progress(progress)
    {}

    int GetFreeDiskSpaceKB(int drive, qint64 &freeKB) override { return m_drives.GetFreeDiskSpaceKB(drive, freeKB); }
    int GetFloppyDriveType(int drive, qint16 &type) override { return m_drives.GetFloppyDriveType(drive, type); }
    std::unique_ptr<Medium> medium(int drive) override
    {
        return std::make_unique<WatchedMedium>(m_drives.medium(drive), m_progress);
    }

private:
    Drives &m_drives;
    LoggingProgress &m_progress;
};
