#include "catalog/schema.h"

namespace Schema {

// The identity step: each file's CRC-32, MD5 and SHA-1 in lowercase hexadecimal, and its type as
// libmagic tells it from the content (the MIME type, the short description); NULL where the walk
// did not take them (an add without them, a file that could not be read, a file changed on an
// update that did not take them again).
const QList<AddedField> &identityFields()
{
    static const QList<AddedField> fields = {
        {"FileCRC32", "TEXT"}, {"FileMD5", "TEXT"}, {"FileSHA1", "TEXT"}, {"FileMime", "TEXT"}, {"FileMagic", "TEXT"}};
    return fields;
}

// The same step's disk fields: the size and checksums of the image file a disk was read from,
// NULL for a disk read from a drive or a folder, or added without them.
const QList<AddedField> &diskIdentityFields()
{
    static const QList<AddedField> fields = {
        {"ImageSize", "INTEGER"}, {"ImageCRC32", "TEXT"}, {"ImageMD5", "TEXT"}, {"ImageSHA1", "TEXT"}};
    return fields;
}

const QList<Table> &tables()
{
    static const QList<Table> all = {
        // AllLevels: 1 when the disk was walked to every folder level, 0 for the root and its
        // first-level folders. The volume's label and serial number as the medium gives them, ''
        // where it has none ("1A2B-3C4D" for a FAT serial). What the dump of a diskette image
        // says of itself: its container and geometry as text, the counts of its sectors by what
        // was read of them, its own comment; '' and 0 for every other medium.
        {"DISKS",
         {"ID", "DiskName", "Format", "Capacity", "SpaceAvailable", "Description"},
         QList<AddedField>{{"AllLevels", "INTEGER NOT NULL DEFAULT 0"},
                           {"VolumeLabel", "TEXT NOT NULL DEFAULT ''"},
                           {"VolumeSerial", "TEXT NOT NULL DEFAULT ''"},
                           {"DumpContainer", "TEXT NOT NULL DEFAULT ''"},
                           {"DumpGeometry", "TEXT NOT NULL DEFAULT ''"},
                           {"SectorsGood", "INTEGER NOT NULL DEFAULT 0"},
                           {"SectorsCrcError", "INTEGER NOT NULL DEFAULT 0"},
                           {"SectorsMissing", "INTEGER NOT NULL DEFAULT 0"},
                           {"SectorsDeleted", "INTEGER NOT NULL DEFAULT 0"},
                           {"SectorsWeak", "INTEGER NOT NULL DEFAULT 0"},
                           {"DumpComment", "TEXT NOT NULL DEFAULT ''"}} +
             diskIdentityFields()},
        // BadSectors: the sectors of the file's data that its dump read with an error or not at all.
        {"Files",
         {"FileID", "ID", "FileName", "FilePath", "FileSize", "TimeStamp", "FoundOnUpdate", "ZipInfo", "FileDesc"},
         QList<AddedField>{{"BadSectors", "INTEGER NOT NULL DEFAULT 0"}} + identityFields()},
        {"ZipInfo",
         {"ItemID", "FileID", "ItemFileName", "ItemDate", "ItemTime", "ItemCompressed", "ItemUncompressed",
          "ItemMethod", "ItemComments", "FoundOnUpdate"},
         // The entry's CRC-32 where the archive gives one, NULL where it does not.
         {{"ItemCRC", "INTEGER"}}},
    };
    return all;
}

QStringList Table::allFields() const
{
    QStringList result = fields;
    for (const AddedField &field : added) {
        result.append(QLatin1String(field.name));
    }
    return result;
}

const QStringList &createStatements()
{
    // Yes/no fields hold 0 or 1; TimeStamp holds local time as "yyyy-MM-dd HH:mm:ss".
    // ZipInfo.ItemID gives each archive entry an identity of its own, which survives compaction.
    static const QStringList statements = {
        QStringLiteral("CREATE TABLE DISKS ("
                       " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " DiskName TEXT NOT NULL DEFAULT '',"
                       " Format TEXT NOT NULL DEFAULT '',"
                       " Capacity TEXT NOT NULL DEFAULT '',"
                       " SpaceAvailable INTEGER NOT NULL DEFAULT 0,"
                       " Description TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE TABLE Files ("
                       " FileID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " ID INTEGER NOT NULL,"
                       " FileName TEXT NOT NULL,"
                       " FilePath TEXT NOT NULL,"
                       " FileSize INTEGER NOT NULL DEFAULT 0,"
                       " TimeStamp TEXT NOT NULL DEFAULT '',"
                       " FoundOnUpdate INTEGER NOT NULL DEFAULT 1,"
                       " ZipInfo INTEGER NOT NULL DEFAULT 0,"
                       " FileDesc TEXT NOT NULL DEFAULT '')"),
        QStringLiteral("CREATE TABLE ZipInfo ("
                       " ItemID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " FileID INTEGER NOT NULL,"
                       " ItemFileName TEXT NOT NULL,"
                       " ItemDate TEXT NOT NULL DEFAULT '',"
                       " ItemTime TEXT NOT NULL DEFAULT '',"
                       " ItemCompressed INTEGER NOT NULL DEFAULT 0,"
                       " ItemUncompressed INTEGER NOT NULL DEFAULT 0,"
                       " ItemMethod TEXT NOT NULL DEFAULT '',"
                       " ItemComments TEXT NOT NULL DEFAULT '',"
                       " FoundOnUpdate INTEGER NOT NULL DEFAULT 1)"),
        // The lookups the program makes: disks by name, a file again by disk, folder and name,
        // the entries of one archive.
        QStringLiteral("CREATE INDEX DisksByName ON DISKS (DiskName COLLATE NOCASE)"),
        QStringLiteral("CREATE INDEX FilesByDiskPathName ON Files (ID, FilePath, FileName)"),
        // The file grid's orders within one disk, so a large disk sorts without a scan.
        QStringLiteral("CREATE INDEX FilesByDiskName ON Files (ID, FileName COLLATE NOCASE, FileID)"),
        QStringLiteral("CREATE INDEX FilesByDiskSize ON Files (ID, FileSize, FileID)"),
        QStringLiteral("CREATE INDEX ZipInfoByFile ON ZipInfo (FileID)"),
    };
    return statements;
}

const QString &pageSizeStatement()
{
    static const QString statement = QStringLiteral("PRAGMA page_size = 16384");
    return statement;
}

} // namespace Schema
