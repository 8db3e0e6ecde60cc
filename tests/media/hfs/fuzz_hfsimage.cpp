// libFuzzer target for the HFS reader: opens the bytes as a volume and walks all of it, listing
// every folder and reading every file.

#include "media/hfs/hfsimage.h"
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
        HfsImage image(deviceBytes(std::move(buffer)), QStringLiteral("fuzz.hfs"));
        macCapacityText(image.capacity());
        walkWholeMedium(image);
    } catch (const MediumError &) {
    }
    return 0;
}
