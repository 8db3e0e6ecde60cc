#pragma once

#include "media/systemdrives.h"
#include "platform/medium.h"

#include <QHash>

#include <memory>

// A CD-ROM image: an ISO 9660 volume (an .iso file, or any file with the volume's descriptor at
// sector 16), read directly and never written. Names are taken, best first, from the Joliet
// tree (UCS-2 names of up to 64 characters, as Windows shows them), from the Rock Ridge names
// of the primary tree (NM entries in each record's System Use area), or as the primary tree
// stores them ("README.TXT;1" reads "README.TXT", "NOTES." reads "NOTES"). The volume identifier
// is listed in the root as the volume label. A file recorded in several extents (as files of
// 4 GB and more are) is one file, its size the sum of theirs. Of the primary tree's Rock Ridge
// entries the time of last modification (TF) is taken over the record's own, and folders moved
// away for being nested too deep (CL where they belong, RE where they were moved to) are listed
// where they belong and nowhere else; the folder they were moved to ("rr_moved" in the root) is
// not listed when it holds nothing else. A file compressed by zisofs is listed with the size it
// unpacks to (Rock Ridge's ZF entry, or in the Joliet tree the file's zisofs header).
//
// A damaged image never hangs or crashes the reader: one that holds no volume descriptor fails
// to open; a damaged folder or file throws MediumError when it is listed or opened. A folder
// reached under two paths is damaged on the second, so a walk of the tree always ends.
class IsoImage final : public Medium
{
    Q_DISABLE_COPY_MOVE(IsoImage)

public:
    // Opens the image file. Throws MediumError.
    explicit IsoImage(const QString &imagePath);
    // Reads the image from a device open for reading and seekable; `name` names it in messages.
    // Throws MediumError.
    IsoImage(std::unique_ptr<QIODevice> image, const QString &name);
    ~IsoImage() override;

    QList<MediumEntry> list(const QString &folder) override;
    std::unique_ptr<QIODevice> open(const QString &path) override;
    // The volume identifier as its label (Joliet's when the image has that tree); no serial, as
    // ISO 9660 records none.
    VolumeIdentity volumeIdentity() override { return {m_label, {}}; }

    // The volume's size as its descriptor records it, in bytes, at most the image's.
    qint64 capacity() const { return m_capacity; }

    // Whether the bytes at the start of a file hold an ISO 9660 volume descriptor at sector 16.
    static bool holdsVolume(QIODevice &device);

private:
    struct Extent;
    struct Entry;
    struct RockRidge;

    Extent findFolder(const QString &path);
    // The folder's entries; relocated, when given, counts the folders moved out to their place.
    QList<Entry> readFolder(const Extent &folder, const QString &path, int *relocated = nullptr);
    Entry movedFolder(const Entry &at, qint64 block, const QString &path);
    // Whether a folder of the root is the one Rock Ridge moved deep folders to, and holds only them.
    bool isRelocationFolder(const Entry &entry);
    MediumError damagedFolder(const QString &path) const;
    // The size a file compressed by zisofs unpacks to, read from its header.
    std::optional<qint64> zisofsSize(const Extent &file);

    std::shared_ptr<QIODevice> m_device;
    QString m_name;
    qint64 m_imageSize = 0;
    qint64 m_capacity = 0;
    qint64 m_blockBytes = 2048;
    bool m_joliet = false;
    qint64 m_rootOffset = 0; // the root folder's extent in the tree read
    qint64 m_rootLength = 0;
    QString m_label;
    QHash<qint64, QString> m_listedFolders; // extent offset -> the path it was listed under
};

// The reader of CD-ROM images for the drives (a MediumOpener): a file named .iso (in any letter
// case) is read as one and throws MediumError when it holds none; any other file is taken when it
// holds an ISO 9660 volume and left to others otherwise. The medium reports format "CD-ROM", the
// capacity of the volume and no free space.
std::optional<OpenedMedium> openIsoImage(const QString &file);

// The capacity text of a CD-ROM of that many bytes: whole megabytes of 1,048,576 bytes,
// rounded ("650 MB"), or kilobytes below one megabyte ("360 KB").
QString cdCapacityText(qint64 bytes);
