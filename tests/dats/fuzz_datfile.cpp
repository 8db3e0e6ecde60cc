// libFuzzer target for the DAT readers: reads the bytes as a DAT file, Logiqx XML or ClrMamePro
// text as its first character tells. A DatError is the expected answer to a bad DAT; what the
// fuzzer looks for is a crash, a sanitizer report, a leak or a run that does not end.

#include "dats/datfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        readDat(bytes, QStringLiteral("FUZZ.DAT"));
    } catch (const DatError &) {
    }
    // The other reader over the same bytes, whatever they begin with.
    for (const auto reader : {readLogiqxDat, readClrMameProDat}) {
        try {
            reader(bytes, QStringLiteral("FUZZ.DAT"));
        } catch (const DatError &) {
        }
    }
    return 0;
}
