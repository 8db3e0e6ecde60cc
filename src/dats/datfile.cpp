/*
 * Sends a DAT's bytes to the reader for their form and holds the field checks the readers share. A
 * path passes the size limit before its file is read into memory, the first byte that is not blank
 * then picks the reader, and the result must name its set. Refusals are thrown as DatError, while
 * the field checks return a reason and leave adding the line to their caller.
 */
#include "dats/datfile.h"

#include <QFile>

#include <optional>

namespace DatFields {

QString size(const QString &value, std::optional<qint64> &size)
{
    // Eighteen digits stay below qint64's limit of about 9.2e18, so the conversion below cannot
    // overflow.
    bool number = !value.isEmpty() && value.size() <= 18;
    for (const QChar c : value) {
        number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    if (!number) {
        return QStringLiteral("the size \"%1\" is not a number of bytes").arg(value.left(40));
    }
    size = value.toLongLong();
    return {};
}

QString sum(const QString &value, int digits, QString &sum)
{
    bool hex = !value.isEmpty() && value.size() <= digits && (value.size() == digits || digits == 8);
    for (const QChar c : value) {
        // QChar::isDigit also accepts the digits of other scripts, hence the ASCII limit.
        hex = hex && (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) &&
              c.unicode() < 128;
    }
    if (!hex) {
        return QStringLiteral("\"%1\" is not a checksum of %2 hexadecimal digits").arg(value.left(60)).arg(digits);
    }
    // For 8 digits, "1A2B" becomes "00001a2b".
    sum = value.toLower().rightJustified(digits, QLatin1Char('0'));
    return {};
}

DatError errorAt(const QString &fileName, qint64 line, const QString &reason)
{
    return {QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(reason)};
}

} // namespace DatFields

DatFile readDat(const QByteArray &bytes, const QString &fileName)
{
    DatFile dat;
    for (const char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            continue;
        }
        // A byte-order mark or '<' opens XML.
        dat = c == '<' || c == '\xEF' ? readLogiqxDat(bytes, fileName) : readClrMameProDat(bytes, fileName);
        break;
    }
    // Input that is empty or all blank reaches no reader and is refused here.
    if (dat.header.name.isEmpty()) {
        throw DatFields::errorAt(fileName, 0, QStringLiteral("the DAT names no set (no header name)"));
    }
    return dat;
}

DatFile readDatFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw DatFields::errorAt(path, 0, file.errorString());
    }
    if (file.size() > largestDatFile) {
        throw DatFields::errorAt(path, 0, QStringLiteral("the file is larger than %1 MB").arg(largestDatFile >> 20));
    }
    return readDat(file.readAll(), path);
}
