/*
 * Finds which of drives 1 and 2 holds a diskette, describes its format and free space, and words
 * the messages for when there is none or it cannot be read. The answers come from the Drives
 * passed in; a cast to MediumDetails adds what drives reading image files can tell, and other
 * drives go without. Nothing is kept between calls.
 */
#include "media/driveprobe.h"

#include "media/systemdrives.h"
#include "platform/drives.h"
#include "platform/messagebox.h"

#include <QStringList>

#include <array>
#include <tuple>

namespace {

const QString errorTitle = QStringLiteral("Error!");

struct DriveType
{
    qint16 code;
    const char *format;
    const char *capacity;
};

// Format and capacity by drive type code; code 5 is none of them, code 6 the 2.88 MB drive.
constexpr std::array<DriveType, 5> driveTypes = {{
    {1, "5¼", "360 KB"},
    {2, "5¼", "1.2 MB"},
    {3, "3½", "720 KB"},
    {4, "3½", "1.44 MB"},
    {6, "3½", "2.88 MB"},
}};

// A code missing from the table, such as 5, leaves both texts as they were, so a fresh DiskFormat
// keeps them empty.
void describeDriveType(qint16 code, DiskFormat &format)
{
    for (const DriveType &type : driveTypes) {
        if (type.code == code) {
            format.Format = QString::fromUtf8(type.format);
            format.Capacity = QString::fromUtf8(type.capacity);
        }
    }
}

} // namespace

std::optional<ProbedDrive> ProbeDrive(Drives &drives)
{
    for (const int drive : {1, 2}) {
        qint64 freeKB = 0;
        // An error status other than NotReady also ends the search, so drive 2 is asked only when
        // drive 1 is not ready.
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
    // Checked first, so when both calls reject their parameter only this message appears.
    if (typeStatus == Drives::InvalidTypeParameter) {
        messages.show(QStringLiteral("Invalid Parameter"), MessageBox::Exclamation, errorTitle);
        return std::nullopt;
    }
    if (typeStatus == Drives::Done) {
        describeDriveType(type, format);
    }
    // Runs after the type lookup so that the medium's own texts win: type 4 gives "3½" and "1.44
    // MB", which a CD-ROM image replaces with "CD-ROM" and "650 MB".
    if (auto *details = dynamic_cast<MediumDetails *>(&drives)) {
        if (const std::optional<std::pair<QString, QString>> medium = details->mediumFormat(drive)) {
            std::tie(format.Format, format.Capacity) = *medium;
        }
    }
    if (freeStatus == Drives::InvalidFreeSpaceParameter) {
        messages.show(QStringLiteral("Invalid parameter"), MessageBox::Exclamation, errorTitle);
        return std::nullopt;
    }
    return format;
}

QString noDisketteDetail(Drives &drives)
{
    auto *details = dynamic_cast<MediumDetails *>(&drives);
    if (!details) {
        return {};
    }
    QStringList lines;
    bool missing = false;
    for (const int drive : {1, 2}) {
        QString text = details->unreadImageText(drive);
        // An unreadable image takes precedence; the path is asked about only without one, so each
        // drive adds at most one line.
        if (text.isEmpty()) {
            text = details->missingPathText(drive);
            missing = missing || !text.isEmpty();
        }
        if (!text.isEmpty()) {
            lines.append(QStringLiteral("%1: %2").arg(driveKey(drive), text));
        }
    }
    // Added once, even when both paths are missing.
    if (missing) {
        lines.append(QStringLiteral("Utilities, Drives... sets the paths A: and B: read."));
    }
    return lines.join(u'\n');
}

void showNoDiskette(MessageBox &messages, const QString &detail)
{
    const QString text = QStringLiteral("No diskette in drives!");
    messages.show(detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail, MessageBox::Exclamation,
                  errorTitle);
}

QString unreadableRootText(int drive, const QString &reason)
{
    return QStringLiteral("%1 could not be read: %2").arg(driveRoot(drive), reason);
}
