#pragma once

#include "media/systemdrives.h"
#include "platform/medium.h"

// The reader of image files for the drives (a MediumOpener): a CD-ROM image (openIsoImage), a
// Commodore disk (openCbmImage), a Macintosh HFS volume (openHfsImage), an Amiga diskette
// (openAdfImage), a FAT diskette or volume image (openFatImage) or a CP/M disk (openCpmImage),
// the first in that order that takes the file. Throws the MediumError of the first reader that
// refused the file, when no other took it.
std::optional<OpenedMedium> openDiskImage(const QString &file);
