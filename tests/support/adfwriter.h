#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

// Amiga diskette images written from the file system's published description, as no Debian tool
// writes files into one; unadf, which reads them, is the oracle they are checked against.
namespace AdfWriter {

// A file or folder to write, its name and comment in ISO-8859-1.
struct Node
{
    QByteArray name;
    bool folder = false;
    QByteArray contents;
    QDateTime modified;
    QByteArray comment;
    QList<Node> children;
};

struct Disk
{
    QByteArray volumeName;
    bool fastFileSystem = false;
    bool international = false;
    bool highDensity = false; // 1.76 MB; otherwise 880 KB
    QDateTime created;
    QList<Node> root;
};

// The whole image: boot block, root block, bitmap, headers, extension and data blocks, each with
// its checksum; folders hash their entries as AmigaDOS does.
QByteArray write(const Disk &disk);

// Where each block lies, for patching: the block number of the header of the entry at the path
// ("DOCS/README"), found by walking the written image's hash tables.
qsizetype headerBlock(const QByteArray &image, const QByteArray &path);
// Sets a block's checksum again after a patch.
void fixChecksum(QByteArray &image, qsizetype block);

} // namespace AdfWriter
