#pragma once

#include <QByteArrayView>

class SectorDisk;

// One kind of disk image container, as the registry of containers asks it.
struct ContainerFormat
{
    const char *name; // "ImageDisk"
    // How sure the format is that the bytes are of its kind: the count of bits it checked and found
    // its own (a magic of four bytes bids 32, a checksum that agrees more); 0 for none. `head` is
    // the file's start, as much of its first 512 bytes as it has; `size` the whole file's.
    int (*bid)(QByteArrayView head, qint64 size);
    // Decodes the whole file into the disk's tracks and what the container says of itself. Throws
    // MediumError naming the image and what is wrong with it.
    void (*decode)(QByteArrayView bytes, SectorDisk &disk);
};

extern const ContainerFormat imageDisk;
extern const ContainerFormat teledisk;
extern const ContainerFormat cpcDsk;
extern const ContainerFormat extendedCpcDsk;
extern const ContainerFormat copyQm;
extern const ContainerFormat atariMsa;
extern const ContainerFormat diskCopy42;
extern const ContainerFormat d88;
extern const ContainerFormat dmk;
