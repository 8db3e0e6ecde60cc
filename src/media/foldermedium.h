#pragma once

#include "platform/medium.h"

#include <QByteArray>

#include <functional>
#include <optional>

// Where the system tells what a folder is mounted from and what it calls the device's volume.
struct MountFacts
{
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    // Its by-label and by-uuid folders hold a link to a device for each volume the system probed,
    // named by the volume's label and its UUID (a FAT volume's serial, "1A2B-3C4D").
    QString diskLinks = QStringLiteral("/dev/disk");
    // What a device the links say nothing of says of itself (a diskette drive, which the system
    // does not probe), read as an image is; unset, such a device tells nothing.
    std::function<VolumeIdentity(const QString &device)> readDevice;
};

// A medium that is a folder of the file system, such as the mount point of a diskette. On a FAT
// file system the hidden and system attributes come from the file system; elsewhere a name that
// starts with "." counts as hidden. Only folders and regular files are listed, and only regular
// files are opened (a FIFO, socket or device by that name throws MediumError); an entry that
// vanishes while the folder is listed is left out, and one that cannot be looked at (a symbolic
// link that loops) is listed as unreadable. The root and the paths are in the text form of
// nameFromNative, and so are the names listed.
class FolderMedium final : public Medium
{
public:
    explicit FolderMedium(QString root, MountFacts facts = {});

    QList<MediumEntry> list(const QString &folder) override;
    std::unique_ptr<QIODevice> open(const QString &path) override;
    // The file system's device and inode of the folder a link leads to.
    QByteArray folderIdentity(const QString &folder) override;
    // When the root is where a device is mounted: the label and UUID the system's links give
    // for the device or, where it gives neither, what the device says read as an image. Nothing
    // for a folder that is no mount point, or is mounted from no device.
    VolumeIdentity volumeIdentity() override;

private:
    QString fullPath(const QString &path) const;

    QString m_root;
    MountFacts m_facts;
    bool m_fat = false;
};

// The device the folder (a canonical path, in the text form of nameFromNative) is mounted from,
// as a mount table in the format of /proc/self/mountinfo names it, the last mount there winning;
// nothing when no line mounts a device (a path) there.
std::optional<QString> mountedDevice(const QByteArray &mountInfo, const QString &folder);

// A field of a mount table with its octal escapes ("\040" for a blank) decoded, in the text form
// of nameFromNative.
QString unescapeMountField(const QByteArray &field);
