#pragma once

#include "media/systemdrives.h"
#include "platform/medium.h"

// The reader of image files for the drives (a MediumOpener): a CD-ROM image (openIsoImage), a
// Commodore disk (openCbmImage), a Macintosh HFS volume (openHfsImage), an Amiga diskette
// (openAdfImage) or a FAT diskette or volume image (openFatImage), the first in that order that
// takes the file.
std::optional<OpenedMedium> openDiskImage(const QString &file);
