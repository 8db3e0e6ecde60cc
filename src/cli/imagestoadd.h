#pragma once

#include <QList>
#include <QString>

class QTemporaryDir;

// An image add-images reads: a file named on the command line, or an image of an archive of
// several unpacked into a file of its own.
struct ImageToAdd
{
    QString shown; // the file as given, or "SET.ZIP: GAME1.IMD"
    QString file;
    bool member = false;
};

// The images the file given holds: itself, or each file of an archive of several, unpacked into
// the folder. Throws MediumError.
QList<ImageToAdd> imagesToAdd(const QString &argument, const QTemporaryDir &unpacked);
