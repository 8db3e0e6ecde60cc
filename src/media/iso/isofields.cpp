#include "media/iso/isofields.h"

#include <QTimeZone>
#include <QtEndian>

#include <algorithm>

namespace {

// A day and time at an offset from UTC in quarters of an hour, as local time; nothing when they
// are out of range.
std::optional<QDateTime> localTime(QDate day, QTime clock, int quarters)
{
    if (!day.isValid() || !clock.isValid()) {
        return std::nullopt;
    }
    const QDateTime stamped(day, clock, QTimeZone(std::clamp(quarters, -48, 52) * 15 * 60));
    const QDateTime local = stamped.toLocalTime();
    return QDateTime(local.date(), local.time());
}

} // namespace

namespace IsoFields {

quint16 le16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 le32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

QString withoutTrailingBlanks(QString text)
{
    qsizetype length = text.size();
    while (length > 0 && (text[length - 1] == u' ' || text[length - 1] == u'\0')) {
        --length;
    }
    text.truncate(length);
    return text;
}

QString fromUcs2(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        text[i] = QChar(qFromBigEndian<quint16>(bytes.data() + 2 * i));
    }
    return text;
}

// "README.TXT;1" reads "README.TXT" and "NOTES.;1" reads "NOTES": the version and the dot of a
// name without an extension are how ISO 9660 stores names, not part of them.
QString withoutVersion(QString name)
{
    const qsizetype semicolon = name.lastIndexOf(u';');
    if (semicolon > 0) {
        name.truncate(semicolon);
    }
    if (name.size() > 1 && name.endsWith(u'.')) {
        name.chop(1);
    }
    return name;
}

// A time of seven bytes: years since 1900, month, day, hour, minute, second and the offset.
std::optional<QDateTime> shortTime(QByteArrayView bytes)
{
    return localTime(QDate(1900 + uchar(bytes[0]), uchar(bytes[1]), uchar(bytes[2])),
                     QTime(uchar(bytes[3]), uchar(bytes[4]), uchar(bytes[5])), qint8(bytes[6]));
}

// A time of seventeen bytes: "YYYYMMDDHHMMSScc" in digits (to the hundredth), then the offset.
std::optional<QDateTime> longTime(QByteArrayView bytes)
{
    const auto number = [bytes](qsizetype at, qsizetype length) {
        return bytes.sliced(at, length).toByteArray().toInt();
    };
    return localTime(QDate(number(0, 4), number(4, 2), number(6, 2)), QTime(number(8, 2), number(10, 2), number(12, 2)),
                     qint8(bytes[16]));
}

// A directory record's recording time; dates out of range read as 1 January 1980.
QDateTime recordingTime(QByteArrayView bytes)
{
    return shortTime(bytes).value_or(QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
}

} // namespace IsoFields
