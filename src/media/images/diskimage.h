#pragma once

#include "media/systemdrives.h"
#include "platform/medium.h"

// The reader of image files for the drives (a MediumOpener): a CD-ROM image (openIsoImage) or a
// FAT diskette or volume image (openFatImage), whichever takes the file.
std::optional<OpenedMedium> openDiskImage(const QString &file);
