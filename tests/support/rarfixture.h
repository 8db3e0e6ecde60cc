#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// RAR archives built byte for byte, as no free tool writes them: the headers as RAR writes them,
// each file's data after its header. A file given as stored holds its data as they are; one
// given as compressed claims three times their size uncompressed (only the headers are ever
// read, the data never unpacked).
using RarFiles = QList<std::pair<QByteArray, QByteArray>>; // name (UTF-8), data

// The uncompressed size a RAR fixture's file claims.
qint64 rarUnpackedSize(const QByteArray &data, bool stored);

// How an archive is laid out besides its files, flags that combine: solid (each file after the
// first packed on from the one before), its files' data encrypted (flagged so, with the salt and
// the like RAR writes, the data left as they are), or its headers encrypted after the archive's
// own (what follows it then random bytes, as no key could read them); and for RAR 5, its times
// as Windows counts them.
enum RarLayout : int { RarPlain = 0, RarSolid = 1, RarDataEncrypted = 2, RarHeadersEncrypted = 4, RarWindowsTime = 8 };

// A RAR 4 archive of files, each with its DOS date and time (date in the high half), by the
// method byte (0x30 stored to 0x35 best) and with the 64 KB dictionary. A name that is not
// ASCII is stored as RAR stores a Unicode name.
QByteArray rar4Archive(const RarFiles &files, quint32 dosStamp, quint8 method = 0x30, int layout = RarPlain);
// One RAR 4 file header (type 0x74), or a service header (0x7A, a comment's), and its data.
struct Rar4File
{
    QByteArray name;
    QByteArray data;
    quint32 dosStamp = 0;
    quint8 method = 0x30;
    quint8 type = 0x74;
    quint8 host = 0;           // MS-DOS; 3 is Unix, whose attributes are its mode
    quint32 attributes = 0x20; // archive
    // When not 0, the packed size the header claims in place of its data's (flagged large past 4 GB).
    quint64 claimedPacked = 0;
    bool solidContinued = false; // packed on from the file before, in a solid archive
    bool dataEncrypted = false;  // flagged so, with a salt, the data left as they are
};
QByteArray rar4FileBlock(const Rar4File &file);
// A RAR 4 archive of the blocks, between its main header and its end, laid out as layout says
// (of RarSolid and RarHeadersEncrypted; the blocks' own flags say the rest).
QByteArray rar4ArchiveOf(const QList<QByteArray> &blocks, int layout = RarPlain);

// A RAR 5 archive of files, each with its Unix time, by the method (0 stored to 5 best) with the
// dictionary of 128 KB shifted left by dictionaryShift. The time is in the file header's own
// field, or for encrypted data and Windows times in a time record of its extra area, as RAR 5
// writes them.
QByteArray rar5Archive(const RarFiles &files, quint32 unixTime, quint64 method = 0, quint64 dictionaryShift = 0,
                       int layout = RarPlain);
