#pragma once

#include <QList>
#include <QString>

#include <optional>

struct LoggingContext;

// What a verify found of one file: the catalog's row against the diskette read again.
struct VerifiedFile
{
    enum Outcome {
        Unchanged,  // size, time stamp and (where the row holds them) checksums as catalogued
        Changed,    // one of them differs: detail says which
        Unreadable, // listed, but its data (or its folder) could not be read
        Missing,    // catalogued, no longer on the diskette
        New,        // on the diskette, not catalogued
    };
    Outcome outcome = Unchanged;
    QString path;   // "A:\GAMES\DOOM.EXE"
    QString detail; // "size 100 -> 101", "SHA-1", the system's text, ...
};

// Reads the diskette in the drive again (1 for A:, 2 for B:) as deep as the disk was logged and
// compares every file with the disk's rows: the size, the time stamp and, for a row that holds
// its checksums, the checksums of the data read once. A file is found by its folder and name,
// letter case ignored. Nothing is written. The files in the walk's order, then the missing ones.
// Nothing, after showing why, when the drive holds no diskette or it was taken out meanwhile.
std::optional<QList<VerifiedFile>> verifyDisk(LoggingContext &context, qint64 diskId, int drive);

// "unchanged", "changed", "unreadable", "missing", "new".
QString verifiedOutcomeName(VerifiedFile::Outcome outcome);
