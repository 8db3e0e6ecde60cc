#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Archives and media files built by the tests themselves.

// An MS-DOS date and time as a ZIP header stores them.
constexpr quint16 dosDate(int year, int month, int day)
{
    return quint16(((year - 1980) << 9) | (month << 5) | day);
}
constexpr quint16 dosTime(int hours, int minutes, int seconds)
{
    return quint16((hours << 11) | (minutes << 5) | (seconds / 2));
}

struct CraftedEntry
{
    QByteArray name;
    QByteArray data; // stored as they are, whatever method the headers name
    quint16 method = 0;
    quint16 date = dosDate(1998, 3, 7);
    quint16 time = dosTime(14, 7, 8);
    // The sizes the headers claim, the length of data when unset; 0xFFFFFFFF and above are held
    // by a ZIP64 field.
    std::optional<quint64> uncompressedSize = {};
    QByteArray extra = {}; // extra fields after the ZIP64 one, in both headers
    quint16 flags = 0;
    std::optional<quint64> compressedSize = {};
    quint32 crc = 0; // the CRC field of both headers
};

// Where an archive lies in its file and which diskette its end record says it is on.
struct ZipLayout
{
    QByteArray prefix = {};            // bytes before the archive, as a self-extractor's program
    bool offsetsFromFileStart = false; // offsets that count the prefix, as some tools adjust them
    quint16 disk = 0;                  // the end record's diskette, from 0
};

// The bytes of a ZIP archive with the entries in this order. The headers say what the entry
// sets, so a test can make what no tool makes: old compression methods, impossible dates. The
// CRC fields hold the entry's crc as given, never the data's own.
QByteArray craftZip(const QList<CraftedEntry> &entries, const ZipLayout &layout = {});

// The files of a spanned archive of the entries on two diskettes: the first with the spanning
// mark and the entries' data, the last with the central directory alone.
QList<QByteArray> craftSpannedZip(const QList<CraftedEntry> &entries);

// An extra field of the given ID and data.
QByteArray extraField(quint16 id, const QByteArray &data);
// An AES encryption field: vendor version 2, vendor "AE", 256-bit strength, then deflated.
QByteArray aesField();
// An Info-ZIP Unicode path field of the name in UTF-8, written for the stored name.
QByteArray unicodePathField(const QByteArray &storedName, const QByteArray &utf8Name);

// A name of the running test function and data row, fit for a file or folder of that case alone.
QString testCaseName();

// Writes the file (making its folders) with the given last-write time, when one is given. An
// archive (a name ending in ".zip") is also a seed for the ZIP reader's fuzz target.
void writeMediumFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {});
// Bytes from a random generator of that seed: the same on every run.
QByteArray randomBytes(qsizetype size, quint32 seed);

// Writes the file at a path of raw bytes, as the file system takes them (any byte but "/" and NUL
// in a name), making its folders: for names that are not UTF-8, made without the program's own
// conversion.
void writeNativeFile(const QByteArray &path, const QByteArray &bytes, const QDateTime &modified = {});
// Runs a shell command (a real archiver, as "zip -q A.ZIP *") in the folder: its standard output,
// or nothing, with a warning holding its errors, when it fails.
std::optional<QString> shellIn(const QString &folder, const QString &command);

// Removes everything in the folder, whatever bytes the names hold (QTemporaryDir leaves a name
// that is not UTF-8 behind), and keeps the folder.
void removeNativeContents(const QString &folder);
