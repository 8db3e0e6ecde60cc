// libFuzzer target for the Atari ST diskette reader: the bytes, written to a file (the reader
// opens its image by name), read as a diskette and walked whole.

#include "media/atari/stimage.h"
#include "media/mediumwalk.h"

#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryFile file;
    if (!file.open() || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size) ||
        !file.flush()) {
        return 0;
    }
    try {
        StImage image(file.fileName());
        walkWholeMedium(image);
    } catch (const MediumError &) {
    }
    return 0;
}
