#pragma once

#include <QByteArray>
#include <QList>

// Apple II DOS 3.3 diskette images (140 KB, DOS sector order) written from the published
// description of the disk's volume table of contents, catalog and track/sector lists, as no
// Debian tool writes them.
namespace Dos33Writer {

struct File
{
    QByteArray name; // up to 30 characters
    QByteArray contents;
    uchar type = 0x04; // binary
};

QByteArray write(const QList<File> &files, int volume = 254);

} // namespace Dos33Writer
