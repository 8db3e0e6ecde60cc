#pragma once

#include <QList>

#include <optional>

class QIODevice;

struct DosStamp
{
    quint16 date = 0;
    quint16 time = 0;
};

// The last mod file date and time fields of the central directory's file headers, in directory
// order, exactly as stored (the reader library only gives them converted to a point in time, which
// loses dates such as month 0). Nothing when no end record leads to a directory of count headers.
std::optional<QList<DosStamp>> centralDirectoryStamps(QIODevice &archive, qint64 count);

// Whether the archive ends in something with an end of central directory record: a file that
// does but whose directory cannot be read is a damaged archive rather than no archive at all.
bool holdsEndRecord(QIODevice &archive);
