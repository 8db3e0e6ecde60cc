/*
 * Builds a SystemDrives over the session's settings file and overrides its entries in memory, so
 * that an add from one source finds nothing in the other drive.
 */
#include "media/windows/pointeddrives.h"

#include "media/images/diskimage.h"
#include "media/systemdrives.h"
#include "shell/session.h"

std::unique_ptr<Drives> drivesFor(const Session &session, const MediumSource &source)
{
    if (source.kind == MediumSource::BothDrives) {
        return nullptr;
    }
    auto drives = std::make_unique<SystemDrives>(session.settingsPath(), openDiskImage);
    switch (source.kind) {
    case MediumSource::DriveA:
        drives->setEntry(2, QString());
        break;
    case MediumSource::DriveB:
        drives->setEntry(1, QString());
        break;
    default: {
        const DriveEntryCheck check = checkDriveEntry(source.path, openDiskImage);
        if (!check.usable) {
            throw MediumError(check.text);
        }
        // The checked entry replaces source.path because it is absolute and has no surrounding
        // blanks.
        drives->setEntry(1, check.entry);
        drives->setEntry(2, QString());
    }
    }
    return drives;
}
