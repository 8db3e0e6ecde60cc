#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

// One entry of a folder on a medium, with the attributes the walk's listing rules look at.
struct MediumEntry
{
    QString name;
    qint64 size = 0;
    QDateTime modified; // last write, local time, to the second
    bool folder = false;
    bool hidden = false;
    bool system = false;
    bool volumeLabel = false;
    // The note the file system keeps with the file (an Amiga file's comment); empty on most.
    QString comment;
    // Why the entry could not be looked at (the system's text, as for a symbolic link that loops);
    // its kind and other attributes are then unknown. Empty for an entry read as it is.
    QString unreadable;
    // The sectors of a file's data that the dump of a diskette image read with an error or not at
    // all; 0 on every medium that is no such dump.
    int badSectors = 0;
};

// What the dump of a diskette image says of its own quality; empty (no container) for a raw
// image and for every other medium.
struct DumpQuality
{
    QString container; // "ImageDisk 1.18", "Teledisk 2.1, advanced compression"
    QString geometry;  // "80 x 2 x 18 x 512, MFM, 500 kbit/s"
    int good = 0;
    int crcErrors = 0; // of the data or of the ID field
    int missing = 0;
    int deleted = 0;
    int weak = 0;
    QString comment; // the container's own comment, or the program that wrote it

    bool isEmpty() const { return container.isEmpty(); }
    friend bool operator==(const DumpQuality &, const DumpQuality &) = default;
};

// A failure reading a medium (taken out, unreadable folder, damaged image), with the system's
// text for it.
class MediumError final : public std::runtime_error
{
public:
    explicit MediumError(const QString &text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {}

    QString text() const { return m_text; }

private:
    QString m_text;
};

// What a medium says of itself: its volume label ("GAMES1") and its serial number ("1A2B-3C4D" on
// FAT), each empty where the medium has none or does not tell.
struct VolumeIdentity
{
    QString label;
    QString serial;

    bool isEmpty() const { return label.isEmpty() && serial.isEmpty(); }
    friend bool operator==(const VolumeIdentity &, const VolumeIdentity &) = default;
};

// What the walk and the ZIP reader see of a diskette: a read-only tree of folders and files,
// whatever holds it (a mounted folder, a diskette image). Paths are relative to the root and
// separated by "/": "" is the root, "GAMES" a folder of the root, "GAMES/DOOM.ZIP" a file.
class Medium
{
public:
    virtual ~Medium() = default;

    // Every entry of the folder, in no particular order and unfiltered: hidden and system
    // entries and the volume label are reported with their attributes. Throws MediumError.
    virtual QList<MediumEntry> list(const QString &folder) = 0;

    // The file's contents, open for reading and seekable. Throws MediumError.
    virtual std::unique_ptr<QIODevice> open(const QString &path) = 0;

    // What tells the folder apart from every other folder of the medium however it is reached (a
    // link leads to the folder it names): two paths of one identity are one folder. Empty when the
    // medium does not tell or the folder cannot be looked at; the image readers refuse a folder
    // reached under a second path themselves.
    virtual QByteArray folderIdentity(const QString &folder)
    {
        Q_UNUSED(folder);
        return {};
    }
    // The medium's label and serial number; nothing from a medium that tells neither. What cannot
    // be read counts as not told: it never throws.
    virtual VolumeIdentity volumeIdentity() { return {}; }
    // What the image the medium was read from says of its dump; empty for all but the dumps.
    virtual DumpQuality dumpQuality() { return {}; }
};
