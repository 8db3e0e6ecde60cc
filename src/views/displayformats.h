#pragma once

#include "platform/medium.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// How the grids show numbers, dates and times, in the user's locale.
namespace DisplayFormats {

// "#,##0": thousands separators, no decimals (2048 -> "2,048").
QString count(qint64 value);
// "dd-mmm-yy" (03-Mar-98).
QString shortDate(const QDateTime &stamp);
// "h:nn AM/PM" (2:07 PM).
QString shortTime(const QDateTime &stamp);
// A count of Kb with thousands separators, then " Kb" ("1,000 Kb", "-5 Kb").
QString kilobytes(qint64 value);
// What a disk's medium says of itself: "Label GAMES1, serial 5E6F-7A8B", "Label GAMES1",
// "Serial 5E6F-7A8B"; empty when it says neither.
QString volumeIdentity(const QString &label, const QString &serial);
// The headings of what a dump says of itself, as the listings and exports show it, and a disk's
// texts under them: its container, geometry, counts of sectors good, with CRC errors, missing,
// deleted and weak, and its comment. A disk that is no dump has them all empty, not counts of 0.
const QStringList &dumpHeadings();
QStringList dumpFields(const DumpQuality &dump);
// The count of a file's bad sectors, empty for none.
QString badSectors(int count);

} // namespace DisplayFormats
