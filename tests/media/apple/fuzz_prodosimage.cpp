// libFuzzer target for the ProDOS reader: opens the bytes as a volume and walks all of it,
// listing every folder and reading every file.

#include "media/apple/prodosimage.h"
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
        ProdosImage image(deviceBytes(std::move(buffer)), QStringLiteral("fuzz.po"));
        if (image.freeBlocks() < 0 || image.freeBlocks() > image.totalBlocks()) {
            __builtin_trap(); // a count of the volume's blocks
        }
        walkWholeMedium(image);
    } catch (const MediumError &) {
    }
    return 0;
}
