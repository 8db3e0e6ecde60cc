#pragma once

#include <QString>

#include <optional>
#include <utility>

class Drives;
class MessageBox;

struct ProbedDrive
{
    int drive = 0;     // 1 for A:, 2 for B:
    qint64 freeKB = 0; // as the call that found the drive measured it
};

// The drive that holds a diskette: A: when it answers the free-space call at all (whatever the
// status, other than "not ready"), otherwise B: when it does, otherwise none.
std::optional<ProbedDrive> ProbeDrive(Drives &drives);

struct DiskFormat
{
    QString Format;   // "5¼", "3½" or empty
    QString Capacity; // "360 KB", "1.2 MB", "720 KB", "1.44 MB", "2.88 MB" or empty
    qint64 freeKB = 0;
};

// What drives that read image files tell beyond the calls of Drives (SystemDrives does).
class MediumDetails
{
public:
    virtual ~MediumDetails() = default;
    // The format and capacity texts of the medium in the drive when it is no diskette (a CD-ROM
    // image: "CD-ROM", "650 MB"); nothing otherwise.
    virtual std::optional<std::pair<QString, QString>> mediumFormat(int drive) = 0;
    // Why the drive holds nothing, when its entry names an image file its reader cannot read
    // ("/x/c.img holds an NTFS volume, which Voldex does not read."); empty otherwise.
    virtual QString unreadImageText(int drive) = 0;
    // Why the drive holds nothing, when its entry (or the default device) names a path that is
    // not there ("/dev/fd0 does not exist."); empty otherwise.
    virtual QString missingPathText(int drive) = 0;
};

// Why neither drive holds a diskette, as far as the drives can tell: a line for each drive whose
// image cannot be read ("A: /x/c.img holds an NTFS volume, ...") or whose path is not there
// ("B: /dev/fd1 does not exist."), the latter followed by where the paths are set; empty for
// other drives.
QString noDisketteDetail(Drives &drives);

// The drive's format and capacity (they describe the drive, not the diskette) and the diskette's
// free space; for a medium that is no diskette (a CD-ROM image), the medium's own format and
// capacity. Nothing after it has shown "Invalid Parameter" (drive type) or "Invalid parameter"
// (free space).
std::optional<DiskFormat> IdentifyDiskFormat(Drives &drives, MessageBox &messages, int drive);

// Shows "No diskette in drives!", with a detail (why the drive holds none) as a paragraph of its
// own.
void showNoDiskette(MessageBox &messages, const QString &detail = QString());
// The detail for a drive whose root folder cannot be listed: "A:\ could not be read: ...".
QString unreadableRootText(int drive, const QString &reason);
