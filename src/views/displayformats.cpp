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
    return formatCount(value) + QStringLiteral(" Kb");
}

QString volumeIdentity(const QString &label, const QString &serial)
{
    if (label.isEmpty()) {
        return serial.isEmpty() ? QString() : QStringLiteral("Serial ") + serial;
    }
    return serial.isEmpty() ? QStringLiteral("Label ") + label
                            : QStringLiteral("Label %1, serial %2").arg(label, serial);
}

} // namespace DisplayFormats
