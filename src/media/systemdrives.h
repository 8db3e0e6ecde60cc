#pragma once

#include "media/driveprobe.h"
#include "platform/drives.h"
#include "platform/medium.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// A medium that a [Drives] entry names by a file (a diskette image), as the reader of its kind
// opened it, with what the drive functions report for it.
struct OpenedMedium
{
    std::unique_ptr<Medium> medium;
    qint64 freeBytes = 0;
    qint16 driveType = 0;
    // The format and capacity texts of a medium that is no diskette (a CD-ROM image: "CD-ROM",
    // "650 MB"), recorded for the disk in place of the drive type's; empty for diskettes.
    QString format;
    QString capacity;
};
// Opens the file as a medium of its kind; nothing when the file is none. Throws MediumError when
// the file is of its kind but cannot be read.
using MediumOpener = std::function<std::optional<OpenedMedium>(const QString &file)>;

// The drives as voldex.ini section [Drives] names them: key A for drive 1, B for drive 2, each a
// folder (a mount point), a block device (read at its mount point; not mounted means no diskette)
// or a file that openFile reads (a file it cannot read is a drive without a diskette, which
// unreadImageText explains). Defaults: A=/dev/fd0, B=/dev/fd1. The section is read on every
// call, so a change to it counts at once.
class SystemDrives final : public Drives, public MediumDetails
{
public:
    explicit SystemDrives(QString settingsPath, MediumOpener openFile = {},
                          QString mountTable = QStringLiteral("/proc/self/mounts"));

    int GetFreeDiskSpaceKB(int drive, qint64 &freeKB) override;
    int GetFloppyDriveType(int drive, qint16 &type) override;
    std::unique_ptr<Medium> medium(int drive) override;
    std::optional<std::pair<QString, QString>> mediumFormat(int drive) override;
    QString unreadImageText(int drive) override;
    QString missingPathText(int drive) override;

    // Makes the drive read this entry in place of the file's, for this object's life; the file
    // is not written. An empty entry makes the drive hold nothing.
    void setEntry(int drive, const QString &entry);

private:
    struct Source;
    Source resolve(int drive) const;
    // The file opened as a medium; nothing when no reader takes it or it cannot be read.
    std::optional<OpenedMedium> openQuietly(const QString &file) const;

    QString m_settingsPath;
    MediumOpener m_openFile;
    QString m_mountTable;
    std::array<std::optional<QString>, 2> m_entries;
};

// What the device, read as openFile reads an image, says of its volume; nothing when the reader
// takes no such volume or the device cannot be read.
VolumeIdentity deviceIdentity(const MediumOpener &openFile, const QString &device);

// The key of section [Drives] that names the drive: "A" for drive 1, "B" for drive 2.
QString driveKey(int drive);
// What the drive reads while its entry is absent or empty: /dev/fd0 for drive 1, /dev/fd1 for 2.
QString defaultDriveEntry(int drive);

// A path a user gives for a drive, looked at before it is written to [Drives].
struct DriveEntryCheck
{
    // The entry to write: the path without surrounding blanks, made absolute ("~/" stands for the
    // home folder).
    QString entry;
    // Whether a drive can read what it names: a folder, a block device (mounted or not, as a
    // diskette may go in later) or a file that openFile reads.
    bool usable = false;
    // "Folder", "Device" or "Image file"; when not usable, why ("/x/a.img does not exist.").
    QString text;
};
DriveEntryCheck checkDriveEntry(const QString &path, const MediumOpener &openFile);

// The mount point of the first line of a mount table (the format of /proc/self/mounts) whose
// device isDevice accepts, with the table's octal escapes ("\040" for a blank) decoded.
std::optional<QString> mountPointIn(const QByteArray &mountTable, const std::function<bool(const QString &)> &isDevice);
