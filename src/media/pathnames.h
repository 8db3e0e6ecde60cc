#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The paths of file systems whose names may hold "/" (the Macintosh's, the Amiga's), which a
// medium's "/"-separated path cannot tell apart from the separator.

// The index of the longest of the names that the path is or begins with before a "/"; -1 when none.
qsizetype leadingName(QStringView path, const QStringList &names);

// The ways to read a file's path as a folder and a name: first the whole path as a name of the
// root, then the name after each "/" in the folder before it.
QList<std::pair<QString, QString>> folderAndNameSplits(const QString &path);
