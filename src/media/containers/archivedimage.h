#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Images shipped in an archive, as preservation sets and WinImage's .IMZ ship them: a ZIP, 7z or
// RAR archive that holds one disk image, or one each of several disks.

// Whether the bytes start as one of those archives do.
bool isImageArchive(QByteArrayView head);

// A file of such an archive, unpacked.
struct ArchivedFile
{
    QString name; // its path in the archive, "disks/GAME1.IMD"
    QByteArray bytes;
};

// Every file the archive holds, in its order, each of at most maxBytes and all of them of at most
// maxTotal. Throws MediumError naming the archive when it is damaged, holds no file, or more.
QList<ArchivedFile> archivedFiles(const QByteArray &archive, const QString &name, qint64 maxBytes, qint64 maxTotal);

// The one file the archive holds. Throws MediumError as archivedFiles() does, and when it holds
// more than one file.
QByteArray archivedImage(const QByteArray &archive, const QString &name, qint64 maxBytes);
