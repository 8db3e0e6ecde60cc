#pragma once

#include "archives/zipdir.h"

#include <QList>

class QByteArray;
class QIODevice;

// What an archive's bytes say of its entries, whichever its format.
struct ArchiveListing
{
    // Read, NotAZipFile (not of the format: no end record, nor the start of a spanned archive, or
    // no signature), Corrupt (a directory that is not whole or not possible), Encrypted (a
    // directory that cannot be listed without the password), DriveNotReady (the device failed)
    // or SpannedPart.
    ZipDir::Result result = ZipDir::NotAZipFile;
    QList<ZipDirEntry> entries; // when Read, in directory order
    // Which diskette of a spanned archive the file is, counted from 1: the last one when the
    // entries were read from it, the first when SpannedPart; 0 for an archive on one diskette.
    int spannedPart = 0;
};

// Reads the central directory the archive's end record leads to, through the ZIP64 records when
// they are there. The archive may follow other bytes (a self-extractor's program): the offsets
// then count from where the archive starts, found from where its directory ends.
ArchiveListing readCentralDirectory(QIODevice &archive);

// A stored name as text. A name flagged as UTF-8 is UTF-8; another is too when it holds no
// control code and is valid UTF-8 (tools wrote UTF-8 long before the flag), and code page 437
// otherwise, whose glyphs stand in for control codes. A NUL is shown, never a blank or the end.
QString nameText(const QByteArray &stored, bool flaggedUtf8);
// A name stored as Unicode (7z's, RAR's) as text: its control codes as the glyphs of code page
// 437 that nameText shows them as, never raw.
QString unicodeNameText(const QString &name);
