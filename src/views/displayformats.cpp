/*
 * Turns counts, stamps and disk or dump details into display text, keeping nothing between calls
 * but one fixed list of headings. Details that are absent give empty text rather than a zero or a
 * bare label.
 */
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
    // An invalid stamp gives an empty string.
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
    // Both values go in with one arg() call, so a label that itself contains %2 is left as it is.
    return serial.isEmpty() ? QStringLiteral("Label ") + label
                            : QStringLiteral("Label %1, serial %2").arg(label, serial);
}

const QStringList &dumpHeadings()
{
    static const QStringList headings{QStringLiteral("Container"),    QStringLiteral("Geometry"),
                                      QStringLiteral("Sectors Good"), QStringLiteral("CRC Errors"),
                                      QStringLiteral("Missing"),      QStringLiteral("Deleted"),
                                      QStringLiteral("Weak"),         QStringLiteral("Dump Comment")};
    return headings;
}

// The order must match dumpHeadings(), entry for entry.
QStringList dumpFields(const DumpQuality &dump)
{
    // The dump as a whole decides, so a real dump without CRC errors still shows 0.
    const auto count = [&dump](int value) { return dump.isEmpty() ? QString() : QString::number(value); };
    return {dump.container,      dump.geometry,       count(dump.good), count(dump.crcErrors),
            count(dump.missing), count(dump.deleted), count(dump.weak), dump.comment};
}

QString badSectors(int count)
{
    return count > 0 ? QString::number(count) : QString();
}

} // namespace DisplayFormats
