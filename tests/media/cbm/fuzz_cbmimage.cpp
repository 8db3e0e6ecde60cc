// libFuzzer target for the Commodore disk reader: opens the bytes as a disk and walks all of it,
// listing the directory and reading every file.

#include "media/cbm/cbmimage.h"
#include "media/mediumwalk.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer->open(QIODevice::ReadOnly);
    auto bytes = deviceBytes(std::move(buffer));
    // Only the sizes of a disk get past the first check; the rest of the input is the disk's.
    CbmImage::looksLikeCbmDisk(*bytes);
    try {
        CbmImage image(std::move(bytes), QStringLiteral("fuzz.d64"));
        if (image.freeBlocks() < 0) {
            __builtin_trap(); // a count of unsigned bytes
        }
        walkWholeMedium(image);
    } catch (const MediumError &) {
    }
    return 0;
}
