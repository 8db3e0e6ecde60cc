#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

// Names and paths of the file system are bytes, and nothing makes them UTF-8; the program holds
// them as text. The pair below turns one into the other without losing a byte, so two names that
// differ in any byte stay two texts, and a text the pair made names the same file again.
//
// From bytes to text (nameFromNative):
// - every well-formed UTF-8 sequence stands for its character, except the backslash;
// - every other byte becomes the four characters "\xhh", hh its value in two lowercase hex
//   digits: a byte 0x80-0xff that starts no well-formed sequence (a stray continuation byte, a
//   truncated sequence, an overlong form such as c0 af, a UTF-16 surrogate encoded as ed a0 80,
//   a value past U+10FFFF, the bytes f5-ff), one byte at a time;
// - the backslash becomes "\x5c", so a backslash in a text always starts an escape: a name typed
//   as "\xff" stays distinct from the byte ff, and the catalog's "\" between folders stays apart
//   from any name's own.
// Every text this direction makes is valid Unicode and holds no backslash but those of escapes.
//
// From text to bytes (nativeFromName): "\x" and two hex digits (either case) become that byte;
// every other character, a backslash that starts no escape among them, becomes its UTF-8. So
// nativeFromName(nameFromNative(bytes)) == bytes for all bytes, and a path typed by a user with
// a plain backslash still names that backslash.
QString nameFromNative(QByteArrayView native);
QByteArray nativeFromName(QStringView name);
// The byte of the escape "\xhh" that starts at that place of the text; -1 when none starts there.
int escapedByte(QStringView text, qsizetype at);

// The file a path in the program's text form names, open for reading; none, with errno telling
// why, when it cannot be opened or is a folder.
std::unique_ptr<QFile> openNativeFile(const QString &path);

// Whether the path, in the program's text form, names anything (symbolic links followed).
bool nativePathExists(const QString &path);

// The size in bytes of the file the path names; 0 when there is none.
qint64 nativeFileSize(const QString &path);

// The path made absolute against the working folder, both in the program's text form; a path
// that starts with "/" is given back as it is.
QString absoluteName(const QString &path);

// A program's arguments in the text form of their bytes, so that a path keeps every byte.
QStringList argumentsFromNative(int argc, char *argv[]);

// A file: URI that names the path's bytes, whatever they are: each byte but the unreserved ones
// and "/" percent-encoded, so "?" and "#" in a name stay part of it. For the engine's connections
// opened with URI names, and the files they make.
QString fileUri(const QString &path);
