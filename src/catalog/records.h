#pragma once

#include "platform/medium.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One row of each catalog table. Field names are the catalog's own.

struct DiskRecord
{
    qint64 ID = 0;
    QString DiskName;
    QString Format;
    QString Capacity;
    qint64 SpaceAvailable = 0; // kilobytes
    QString Description;
    bool AllLevels = false;   // walked to every folder level, not only the first
    QString VolumeLabel = {}; // as the medium gives them; empty where it has none
    QString VolumeSerial = {};
    // What the dump of a diskette image said of itself; empty for every other medium.
    DumpQuality Dump = {};
};

struct FileRecord
{
    qint64 FileID = 0;
    qint64 ID = 0; // the disk
    QString FileName;
    QString FilePath; // "A:\" or "A:\FOLDER\"
    qint64 FileSize = 0;
    QDateTime TimeStamp; // local time, to the second
    bool FoundOnUpdate = true;
    bool ZipInfo = false;
    QString FileDesc;
    int BadSectors = 0; // of its data, on a dump that read some with an error or not at all
    // The checksums of the file's data in lowercase hexadecimal, empty where they were not taken.
    QString FileCRC32 = {};
    QString FileMD5 = {};
    QString FileSHA1 = {};
    // The type libmagic tells from the content ("image/gif", "GIF image data, ..."), empty where
    // it was not taken.
    QString FileMime = {};
    QString FileMagic = {};
};

struct ZipEntryRecord
{
    qint64 ItemID = 0;
    qint64 FileID = 0; // the archive's Files row
    QString ItemFileName;
    QString ItemDate; // "mm/dd/yy"
    QString ItemTime; // "hh:nn:ss"
    qint64 ItemCompressed = 0;
    qint64 ItemUncompressed = 0;
    QString ItemMethod;
    QString ItemComments;
    bool FoundOnUpdate = true;
    // The CRC-32 of the entry's data as the archive records it; nothing where it records none.
    std::optional<quint32> ItemCRC = {};
};

// Orders of the disk view.
enum class DiskOrder { DiskName, Format, Capacity, SpaceAvailableDescending };

// Orders of the file view. Natural is the order the files were logged in.
enum class FileOrder { Natural, FileName, FileSize };
