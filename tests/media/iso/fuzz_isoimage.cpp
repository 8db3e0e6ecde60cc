// libFuzzer target for the CD-ROM image reader: opens the bytes as an image and walks all of it,
// listing every folder and reading every file.

#include "media/iso/isoimage.h"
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
        IsoImage image(std::move(buffer), QStringLiteral("fuzz.iso"));
        if (image.capacity() < 0) {
            __builtin_trap(); // a size is never negative
        }
        walkWholeMedium(image);
    } catch (const MediumError &) {
    }
    return 0;
}
