#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

// How ISO 9660 writes the fields of its descriptors and directory records.
namespace IsoFields {

quint16 le16(QByteArrayView bytes, qsizetype at);
quint32 le32(QByteArrayView bytes, qsizetype at);
// A text field with its padding (blanks, NULs) taken off its end.
QString withoutTrailingBlanks(QString text);
// A Joliet name: UCS-2, big-endian.
QString fromUcs2(QByteArrayView bytes);
// "README.TXT;1" reads "README.TXT" and "NOTES.;1" reads "NOTES": the version and the dot of a
// name without an extension are how ISO 9660 stores names, not part of them.
QString withoutVersion(QString name);
// A time of seven bytes: years since 1900, month, day, hour, minute, second and the offset from
// UTC in quarters of an hour, as local time; nothing when it is out of range.
std::optional<QDateTime> shortTime(QByteArrayView bytes);
// A time of seventeen bytes: "YYYYMMDDHHMMSScc" in digits (to the hundredth), then the offset.
std::optional<QDateTime> longTime(QByteArrayView bytes);
// A directory record's recording time; dates out of range read as 1 January 1980.
QDateTime recordingTime(QByteArrayView bytes);

} // namespace IsoFields
