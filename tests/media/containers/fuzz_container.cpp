// libFuzzer target of one container's decoder, the one VOLDEX_FUZZ_CONTAINER names (or, without
// it, of the registry that picks one and unpacks gzip): decodes the bytes whatever their bid,
// lays the disk out and walks the FAT volume on it.

#include "media/containers/containerformat.h"
#include "media/containers/containers.h"
#include "media/fat/fatimage.h"
#include "media/mediumwalk.h"
#include "media/sectors/logicaldisk.h"
#include "media/sectors/sectordisk.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
#ifdef VOLDEX_FUZZ_CONTAINER
        SectorDisk sectors(QStringLiteral("fuzz"));
        VOLDEX_FUZZ_CONTAINER.decode(bytes, sectors);
        auto disk = std::make_shared<LogicalDisk>(sectors);
#else
        std::shared_ptr<LogicalDisk> disk = decodeContainer(bytes, QStringLiteral("fuzz"));
        if (!disk) {
            return 0;
        }
#endif
        if (disk->badSectors(0, disk->size()) < 0 || disk->quality().good < 0) {
            __builtin_trap(); // neither can be negative
        }
        FatImage image(disk);
        walkWholeMedium(image);
    } catch (const MediumError &) {
    }
    return 0;
}
