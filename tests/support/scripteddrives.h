#pragma once

#include "platform/drives.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

// Drives that answer as a test sets them. Each drive's two functions give the statuses and values
// set for it; its medium is a folder (or whatever openMedium makes); every call is recorded
// ("free 1", "type 2", "medium 1").
class ScriptedDrives final : public Drives
{
public:
    struct Drive
    {
        int freeStatus = NotReady;
        qint64 freeKB = 0;
        int typeStatus = NotReady;
        qint16 type = 0;
        // Makes the medium; unset: the drive holds nothing.
        std::function<std::unique_ptr<Medium>()> openMedium;
    };

    // A drive that answers both functions and holds the folder.
    void insert(int drive, const QString &folder, qint64 freeKB = 1213, qint16 type = 4);
    Drive &drive(int drive) { return m_drives.at(std::size_t(drive - 1)); }

    int GetFreeDiskSpaceKB(int drive, qint64 &freeKB) override;
    int GetFloppyDriveType(int drive, qint16 &type) override;
    std::unique_ptr<Medium> medium(int drive) override;

    QStringList calls;

private:
    std::array<Drive, 2> m_drives;
};
