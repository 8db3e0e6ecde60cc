#include "views/displayformats.h"

#include "platform/countformat.h"

#include <QLocale>

namespace DisplayFormats {

QString count(qint64 value)
{
    return formatCount(value);
}

QString shortDate(const QDateTime &stamp)
{
    return QLocale().toString(stamp, QStringLiteral("dd-MMM-yy"));
}

QString shortTime(const QDateTime &stamp)
{
    return QLocale().toString(stamp, QStringLiteral("h:mm AP"));
}

QString kilobytes(qint64 value)
{
    return (value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value) + QStringLiteral(" Kb");
}

} // namespace DisplayFormats
