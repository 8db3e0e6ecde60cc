#pragma once

#include "media/imagebytes.h"
#include "platform/medium.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// A run of allocation blocks of an HFS volume.
struct HfsExtent
{
    quint16 start = 0;
    quint16 count = 0;
};
// The first three runs of a fork, which the catalog keeps with it; further ones go to the
// extents overflow file.
using HfsExtents = std::array<HfsExtent, 3>;

// What the master directory block (1024 bytes into the volume) says of an HFS volume.
struct HfsVolume
{
    qint64 blockBytes = 0; // of an allocation block, a multiple of 512
    qint64 firstBlock = 0; // where allocation block 0 lies in the image
    int blocks = 0;        // allocation blocks of the volume
    int freeBlocks = 0;
    QString name;        // the volume's, in Mac OS Roman
    quint32 created = 0; // seconds since 1904, local time
    qint64 catalogBytes = 0;
    HfsExtents catalogExtents{};
};

constexpr qint64 hfsMdbOffset = 1024;
constexpr qint64 hfsMdbBytes = 162;

// The volume the master directory block describes; none when it is no HFS one (no "BD"
// signature, or allocation blocks that could not lie in an image of that size).
std::optional<HfsVolume> readHfsVolume(QByteArrayView mdb, qint64 imageSize);
// Whether the block is an HFS Plus volume's header, or an HFS wrapper around one; false for a
// block cut short.
bool isHfsPlus(QByteArrayView mdb);

// A folder or file record of the catalog.
struct HfsRecord
{
    quint32 parent = 0; // the folder's ID that holds it; the root folder is 2, its parent 1
    QString name;
    bool folder = false;
    quint32 id = 0; // a folder's own ID
    qint64 dataBytes = 0;
    qint64 resourceBytes = 0;
    HfsExtents dataExtents{};
    QDateTime modified; // none when it was never set
};

// Seconds since 1 January 1904 (the Macintosh's clock, local time) as local time; none for 0.
QDateTime macTime(quint32 seconds);

// A fork's first `length` bytes, read through its three extents; throws MediumError, with the
// problem given to `damaged`, when they leave the volume or the fork goes on in the overflow file.
QByteArray readHfsFork(ImageBytes &image, const HfsVolume &volume, const HfsExtents &extents, qint64 length,
                       const std::function<MediumError(const QString &)> &damaged);

// Every folder and file record of the catalog B-tree's leaves, in the tree's order. Throws
// MediumError (through `damaged`) when a node is not one or the leaves' chain loops.
QList<HfsRecord> readHfsCatalog(const QByteArray &catalog, const std::function<MediumError(const QString &)> &damaged);
