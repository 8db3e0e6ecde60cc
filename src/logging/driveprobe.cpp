/*
 * Finds the drive that holds a diskette and describes that drive's format and free space for the
 * caller. ProbeDrive chooses between drives 1 and 2, IdentifyDiskFormat questions one given drive,
 * and ReportNoDiskette tells the user that neither answered. They share no state, and an empty
 * optional stands for no result.
 */
#include "driveprobe.h"

#include "drives.h"
#include "eventsounds.h"
#include "loggingcontext.h"
#include "messagebox.h"

namespace {

const QString errorTitle = QStringLiteral("Error!");

// Format and capacity by drive type code; code 5 is none of them, code 6 the 2.88 MB drive.
void describeDriveType(qint16 type, DiskFormat &format)
{
    const QString fiveAndAQuarter = QStringLiteral("5¼");
    const QString threeAndAHalf = QStringLiteral("3½");
    switch (type) {
    case 1:
        format.Format = fiveAndAQuarter;
        format.Capacity = QStringLiteral("360 KB");
        break;
    case 2:
        format.Format = fiveAndAQuarter;
        format.Capacity = QStringLiteral("1.2 MB");
        break;
    case 3:
        format.Format = threeAndAHalf;
        format.Capacity = QStringLiteral("720 KB");
        break;
    case 4:
        format.Format = threeAndAHalf;
        format.Capacity = QStringLiteral("1.44 MB");
        break;
    case 6:
        format.Format = threeAndAHalf;
        format.Capacity = QStringLiteral("2.88 MB");
        break;
    default:
        // An unlisted code leaves Format and Capacity as the caller passed them.
        break;
    }
}

} // namespace

std::optional<ProbedDrive> ProbeDrive(Drives &drives)
{
    for (const int drive : {1, 2}) {
        qint64 freeKB = 0;
        // Any status but NotReady counts as an answer, so drive 1 wins when both hold a diskette
        // and drive 2 is not asked.
        if (drives.GetFreeDiskSpaceKB(drive, freeKB) != Drives::NotReady) {
            return ProbedDrive{drive, freeKB};
        }
    }
    return std::nullopt;
}

std::optional<DiskFormat> IdentifyDiskFormat(Drives &drives, MessageBox &messages, int drive)
{
    // Both calls are made before either answer is looked at.
    qint16 type = 0;
    DiskFormat format;
    const int typeStatus = drives.GetFloppyDriveType(drive, type);
    const int freeStatus = drives.GetFreeDiskSpaceKB(drive, format.freeKB);
    // The type is judged first: if both calls reject their parameter, one box appears, not two.
    if (typeStatus == Drives::InvalidTypeParameter) {
        messages.show(QStringLiteral("Invalid Parameter"), MessageBox::Exclamation, errorTitle);
        return std::nullopt;
    }
    // With any other status the texts stay unset, and the free space is still returned.
    if (typeStatus == Drives::Done) {
        describeDriveType(type, format);
    }
    if (freeStatus == Drives::InvalidFreeSpaceParameter) {
        messages.show(QStringLiteral("Invalid parameter"), MessageBox::Exclamation, errorTitle);
        return std::nullopt;
    }
    return format;
}

// Only informs the user; the caller has to end its own work, as LogDiskFiles does by returning
// false.
void ReportNoDiskette(const LoggingContext &context)
{
    context.playEventSound(SoundEvent::NoDiskette);
    context.messages.show(QStringLiteral("No diskette in drives!"), MessageBox::Exclamation, errorTitle);
}
