#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

// Apple II ProDOS volume images written from the file system's published description, as no
// Debian tool writes files into one; floptool, which lists them, is the oracle they are checked
// against.
namespace ProdosWriter {

struct Node
{
    QByteArray name; // upper-case letters, digits and periods, up to 15
    bool folder = false;
    QByteArray contents; // up to 128 KB: a seedling file of one block, or a sapling of an index
    QDateTime modified;
    QList<Node> children; // a folder's, up to 12 (its key block's)
};

struct Volume
{
    QByteArray name;
    int blocks = 280; // a 5¼ diskette; 1600 for a 3½ one
    QDateTime created;
    QList<Node> root; // up to 51, the volume directory's four blocks
};

// The volume in ProDOS block order (.po).
QByteArray write(const Volume &volume);
// A 140 KB volume's bytes in DOS 3.3 sector order (.dsk, .do), and back.
QByteArray toDosOrder(const QByteArray &prodosOrder);
QByteArray fromDosOrder(const QByteArray &dosOrder);

} // namespace ProdosWriter
