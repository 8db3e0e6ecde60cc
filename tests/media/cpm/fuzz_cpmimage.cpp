// libFuzzer target for the CP/M disk reader: opens the bytes as a disk and walks all of it,
// listing every user area and reading every file.

#include "media/cpm/cpmimage.h"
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
        CpmImage image(deviceBytes(std::move(buffer)), QStringLiteral("fuzz.img"));
        if (image.capacity() < 0) {
            __builtin_trap(); // a count of the data area's blocks
        }
        walkWholeMedium(image);
    } catch (const MediumError &) {
    }
    return 0;
}
