#pragma once

#include "archives/archivenames.h"

#include <QList>
#include <QString>

#include <optional>

class Drives;
class Medium;

// One entry of an archive's directory, its fields as stored: a ZIP's file header, or the header
// of an entry of another format, whose date and time are then given the same DOS form.
struct ZipDirEntry
{
    QString name; // folders separated by "/"
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
    quint16 dosDate = 0; // bits 15-9 year - 1980, 8-5 month, 4-0 day
    quint16 dosTime = 0; // bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2
    quint16 method = 0;  // a ZIP's method number, which the logger names
    QString methodName;  // another format's own name of the method ("-lh5-", "MSZIP"); empty for ZIP
    // The CRC-32 (ZIP's, which ARJ shares) of the entry's data as the header records it; nothing
    // where the format records another checksum or none.
    std::optional<quint32> crc;

    // Sets date and time to a moment as the local clock shows it; one before 1980, which the DOS
    // fields cannot hold, as 01/01/80 00:00:00 and one after 2107 as the last they hold.
    void setModified(qint64 secondsSinceEpoch);

    // The date as "mm/dd/yy" (03/07/98), two digits each; fields that are no day (all zero, as
    // tools without a clock write them) read as 01/01/80, as a FAT file's do (dosDay).
    QString date() const;
    // The time as 24-hour "hh:nn:ss" (14:07:08); fields out of range read as midnight.
    QString time() const;
};

// The archive directory reader: reads an archive's directory at once, in one go, and keeps its
// entries (in directory order) until the next reset or read. The archive's name says its format
// (archiveFormatOfName; ZIP for a name that says none), its bytes confirm it. Of a ZIP nothing
// but the end records and the central directory is read; of another format its headers, whose
// data are passed over, never unpacked.
class ZipDir final
{
public:
    enum Result : int {
        Read = 0,
        FileNotFound = 7,
        // The drive holds no medium, or the medium stopped answering altogether.
        DriveNotReady = 53,
        // The archive itself could not be read (no permission, damaged on its medium) while its
        // medium still answers; failure() tells why.
        Unreadable = 57,
        // A diskette of a spanned archive other than the last, which holds the directory;
        // spannedPart() tells which.
        SpannedPart = 29997,
        // An archive whose directory itself is encrypted, which lists nothing without its password.
        Encrypted = 29996,
        Corrupt = 29998,
        NotAZipFile = 29999,
    };

    void reset()
    {
        m_entries.clear();
        m_failure.clear();
        m_spannedPart = 0;
        m_format = ArchiveFormat::Zip;
    }

    // Reads the archive the catalog records in a folder ("A:\GAMES\") under a name ("DOOM.ZIP")
    // from the medium in its drive.
    Result setArchiveFileName(Drives &drives, const QString &folderPath, const QString &fileName);
    // Reads the archive at path ("GAMES/DOOM.ZIP") on the medium.
    Result read(Medium &medium, const QString &path);
    // The same for an archive the caller has just seen listed (a walk over the medium), which is
    // then not looked for again folder by folder.
    Result readListed(Medium &medium, const QString &path);

    const QList<ZipDirEntry> &entries() const { return m_entries; }
    // The format the last read took the archive for.
    ArchiveFormat format() const { return m_format; }
    // The system's text for the last Unreadable.
    QString failure() const { return m_failure; }
    // Which diskette of a spanned archive the last read found, counted from 1 (the last one when
    // it was Read, another when SpannedPart); 0 for an archive on one diskette.
    int spannedPart() const { return m_spannedPart; }

private:
    Result readFound(Medium &medium, const QString &path);
    // Unreadable with the text while the medium's root still lists; DriveNotReady otherwise.
    Result unreadable(Medium &medium, const QString &text);

    QList<ZipDirEntry> m_entries;
    QString m_failure;
    int m_spannedPart = 0;
    ArchiveFormat m_format = ArchiveFormat::Zip;
};
