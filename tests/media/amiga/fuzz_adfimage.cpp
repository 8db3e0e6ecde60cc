// libFuzzer target for the Amiga diskette reader: opens the bytes as a diskette and walks all of
// it, listing every folder and reading every file.

#include "media/amiga/adfimage.h"
#include "media/mediumwalk.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer->open(QIODevice::ReadOnly);
    try {
        AdfImage image(deviceBytes(std::move(buffer)), QStringLiteral("fuzz.adf"));
        if (image.freeBlocks() < 0 || image.freeBlocks() > image.blocks()) {
            __builtin_trap(); // a count of the disk's blocks
        }
        walkWholeMedium(image);
    } catch (const MediumError &) {
    }
    return 0;
}
