/*
 * Compares the label and serial number a disk recorded with those of the diskette in a drive, and
 * asks the user before a different one is used for an update. An empty text from otherDisketteText
 * stands for no objection, and confirmDiskette then returns true without asking.
 */
#include "logging/volumecheck.h"

#include "catalog/records.h"
#include "logging/loggingcontext.h"
#include "platform/drives.h"
#include "platform/messagebox.h"

#include <memory>

namespace {

QString described(const VolumeIdentity &identity)
{
    const QString label = QLatin1Char('\'') + identity.label + QLatin1Char('\'');
    return identity.serial.isEmpty() ? label : label + QStringLiteral(" (") + identity.serial + QLatin1Char(')');
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

VolumeIdentity identityInDrive(Drives &drives, int drive)
{
    // A drive that cannot be read gives an empty identity, so it is later worded like a diskette
    // without label and serial.
    try {
        return drives.medium(drive)->volumeIdentity();
    } catch (const MediumError &) {
        return {};
    }
}

VolumeIdentity recordedIdentity(const DiskRecord &disk)
{
    return {disk.VolumeLabel, disk.VolumeSerial};
}

QString otherDisketteText(const DiskRecord &disk, const VolumeIdentity &inDrive, int drive)
{
    const VolumeIdentity recorded = recordedIdentity(disk);
    if (recorded.isEmpty()) {
        return {};
    }
    const QString where = driveRoot(drive).chopped(1);
    if (inDrive.isEmpty()) {
        return QStringLiteral("The diskette in %1 has no label and no serial number; the disk's is %2.")
            .arg(where, described(recorded));
    }
    // One missing serial is enough to fall back to labels: a recorded 'GAMES1' with a serial
    // matches 'games1' without one, while two different serials differ even under equal labels.
    const bool bySerial = !recorded.serial.isEmpty() && !inDrive.serial.isEmpty();
    if (bySerial ? sameText(recorded.serial, inDrive.serial) : sameText(recorded.label, inDrive.label)) {
        return {};
    }
    // One arg call fills all three places in a single pass, so a label that holds "%1" is not
    // filled in itself.
    return QStringLiteral("The diskette in %1 is %2, not %3.").arg(where, described(inDrive), described(recorded));
}

bool confirmDiskette(LoggingContext &context, const DiskRecord &disk, int drive)
{
    const QString other = otherDisketteText(disk, identityInDrive(context.drives, drive), drive);
    if (other.isEmpty()) {
        return true;
    }
    const int code = int(MessageBox::Question) | int(MessageBox::YesNo) | int(MessageBox::SecondDefault);
    return context.messages.show(other + QStringLiteral(" Update anyway?"), code, QStringLiteral("Confirm")) ==
           MessageBox::Yes;
}
