#pragma once

#include "media/systemdrives.h"
#include "platform/medium.h"

// The reader of image files for the drives (a MediumOpener): a CD-ROM image (openIsoImage), a
// disk image container (openContainer) read by the first file system reader that takes its disk, a
// Commodore disk (openCbmImage), a Macintosh HFS volume (openHfsImage), an Amiga diskette
// (openAdfImage), an Apple II ProDOS volume (openProdosImage) or DOS 3.3 diskette
// (openDos33Image), an Atari ST diskette (openStImage), a FAT diskette or volume image
// (openFatImage) or a CP/M disk (openCpmImage), the first in that order that takes the file.
// Throws the MediumError of the first reader that refused the file, when no other took it (a
// container whose disk no file system reader takes is refused so); one that says what the file
// holds when none refused it and it is of a disk's size ("no file system Voldex reads: 819,200
// bytes, the size of an 800 KB Macintosh diskette or a C64 1581 disk, beginning 'DOS\x01'").
std::optional<OpenedMedium> openDiskImage(const QString &file);
