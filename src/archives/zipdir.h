#pragma once

#include <QList>
#include <QString>

class Drives;
class Medium;

// One file header of an archive's central directory, its fields as stored.
struct ZipDirEntry
{
    QString name; // folders separated by "/"
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
    quint16 dosDate = 0; // bits 15-9 year - 1980, 8-5 month, 4-0 day
    quint16 dosTime = 0; // bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2
    quint16 method = 0;

    // The date as "mm/dd/yy" (03/07/98): the fields as stored, two digits each.
    QString date() const;
    // The time as 24-hour "hh:nn:ss" (14:07:08).
    QString time() const;
};

// The ZIP directory reader: reads an archive's central directory at once, in one go, and keeps
// its entries (in directory order) until the next reset or read. Nothing but the end records and
// the directory is read.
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
        Corrupt = 29998,
        NotAZipFile = 29999,
    };

    void reset()
    {
        m_entries.clear();
        m_failure.clear();
        m_spannedPart = 0;
    }

    // Reads the archive the catalog records in a folder ("A:\GAMES\") under a name ("DOOM.ZIP")
    // from the medium in its drive.
    Result setArchiveFileName(Drives &drives, const QString &folderPath, const QString &fileName);
    // Reads the archive at path ("GAMES/DOOM.ZIP") on the medium.
    Result read(Medium &medium, const QString &path);

    const QList<ZipDirEntry> &entries() const { return m_entries; }
    // The system's text for the last Unreadable.
    QString failure() const { return m_failure; }
    // Which diskette of a spanned archive the last read found, counted from 1 (the last one when
    // it was Read, another when SpannedPart); 0 for an archive on one diskette.
    int spannedPart() const { return m_spannedPart; }

private:
    // Unreadable with the text while the medium's root still lists; DriveNotReady otherwise.
    Result unreadable(Medium &medium, const QString &text);

    QList<ZipDirEntry> m_entries;
    QString m_failure;
    int m_spannedPart = 0;
};
