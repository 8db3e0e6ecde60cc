#pragma once

#include "media/systemdrives.h"
#include "platform/medium.h"

// The reader of image files for the drives (a MediumOpener): a CD-ROM image (openIsoImage), a
// disk image container (openContainer) read by the first file system reader that takes its disk,
// or a raw FAT diskette or volume image (openFatImage), whichever takes the file. A container
// whose disk no file system reader takes throws MediumError.
std::optional<OpenedMedium> openDiskImage(const QString &file);
