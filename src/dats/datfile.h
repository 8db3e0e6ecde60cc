#pragma once

#include "catalog/datsets.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A DAT file read: its header and every rom of every game, in the order written.
struct DatFile
{
    DatHeader header;
    QList<DatRom> roms;
};

// Why a DAT file was refused: "FILE:LINE: what is wrong there" (the line 0 for the file as a whole).
struct DatError
{
    QString text;
};

// The largest DAT file read: the largest sets' DATs are a few tens of megabytes.
constexpr qint64 largestDatFile = qint64(256) << 20;

// Reads a DAT in either form, told apart by its first character that is not blank: "<" for
// Logiqx XML, anything else for ClrMamePro's text. fileName only names the file in errors.
// Throws DatError: not a DAT, a set without a name, a size that is not a number, a sum that is
// not hexadecimal of its length, an XML entity declared (never expanded), a file too large.
DatFile readDat(const QByteArray &bytes, const QString &fileName);
// Reads the DAT file at path, refusing one larger than largestDatFile before reading it.
DatFile readDatFile(const QString &path);

// What the two readers share: a rom's fields checked and written as the catalog holds them.
// Each returns the error's reason, empty when the value is good.
namespace DatFields {
QString size(const QString &value, std::optional<qint64> &size);
// A sum of that many hexadecimal digits, in any letter case; a CRC-32 may leave out its leading
// zeros. Stored in lower case.
QString sum(const QString &value, int digits, QString &sum);
// The error text of the file at the line.
DatError errorAt(const QString &fileName, qint64 line, const QString &reason);
} // namespace DatFields

DatFile readLogiqxDat(const QByteArray &bytes, const QString &fileName);
DatFile readClrMameProDat(const QByteArray &bytes, const QString &fileName);
