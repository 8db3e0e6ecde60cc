// libFuzzer target for the side files the walk takes notes from. The first byte says what the
// rest is: 0 a DESCRIPT.ION, whose lines are looked up by name; 1 a FILE_ID.DIZ; 2 and up an
// archive of the ArchiveFormat of that number less 2, whose FILE_ID.DIZ is looked for as the walk
// looks for it. What the fuzzer looks for is a crash, a sanitizer report, a leak or a run that
// does not end (an archive unpacked past the search's bound).

#include "logging/diskdescriptions.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    switch (data[0]) {
    case 0: {
        const FolderDescriptions descriptions(bytes);
        (void)descriptions.of(QStringLiteral("README.TXT"));
        (void)descriptions.of(QStringLiteral("Long name.txt"));
        break;
    }
    case 1:
        (void)dizText(bytes);
        break;
    default: {
        QBuffer archive;
        archive.setData(bytes);
        archive.open(QIODevice::ReadOnly);
        const auto format = ArchiveFormat((data[0] - 2) % (int(ArchiveFormat::Tar) + 1));
        if (const std::optional<QByteArray> diz =
                readLibarchiveEntry(archive, format, QLatin1String(fileIdDizName), fileIdDizLimit, fileIdDizSearch)) {
            (void)dizText(*diz);
        }
        break;
    }
    }
    return 0;
}
