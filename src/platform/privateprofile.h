#pragma once

#include <QString>

// Private-profile (INI) access with the rules users of such files expect: section and key names
// ignore letter case, values are taken literally (a backslash is just a backslash), other sections,
// keys and comments survive a write, and an absent file, section or key reads as an empty string.
// Every call goes to the file; nothing is cached, so a change by another writer is seen at once.
// The file's own name is a path in the text form of nameFromNative.
namespace PrivateProfile {

// Why the file cannot be read as settings, one line naming it: not a regular file, larger than any
// settings file (1 MB), not text (it holds a NUL byte, which would end the reading early and lose
// the rest on a write), or the system refuses it. Empty when it can be read, or is absent.
QString readProblem(const QString &fileName);

// An unreadable file (see readProblem) reads as empty.
QString read(const QString &fileName, const QString &section, const QString &key);
// A value that is a path: its bytes, whatever they are, in the text form of nameFromNative, so a
// path written by hand with a byte that is not UTF-8 names its file.
QString readPath(const QString &fileName, const QString &section, const QString &key);

// Replaces the entry or adds it, creating the section and the file when absent.
// Returns false (and sets *error when given) when the file cannot be read or written; a file that
// cannot be read is never written over.
bool write(const QString &fileName, const QString &section, const QString &key, const QString &value,
           QString *error = nullptr);
// Writes a path given in the text form of nameFromNative as the bytes it stands for.
bool writePath(const QString &fileName, const QString &section, const QString &key, const QString &path,
               QString *error = nullptr);

} // namespace PrivateProfile
