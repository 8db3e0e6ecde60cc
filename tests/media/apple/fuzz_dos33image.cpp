// libFuzzer target for the DOS 3.3 reader: opens the bytes as a diskette and walks all of it,
// listing the catalog and reading every file.

#include "media/apple/dos33image.h"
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
        Dos33Image image(deviceBytes(std::move(buffer)), QStringLiteral("fuzz.dsk"));
        if (image.freeSectors() < 0 || image.freeSectors() > 35 * 16) {
            __builtin_trap(); // a count of the disk's sectors
        }
        walkWholeMedium(image);
    } catch (const MediumError &) {
    }
    return 0;
}
