#pragma once

#include "archives/zipdir.h"

#include <QList>

class QIODevice;

// What an archive's bytes say of its central directory.
struct CentralDirectory
{
    // Read, NotAZipFile (no end record, nor the start of a spanned archive), Corrupt (an end
    // record that leads to no whole and possible directory), DriveNotReady (the device failed)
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
CentralDirectory readCentralDirectory(QIODevice &archive);
