// libFuzzer target for the disk-image reader: opens the bytes as an image and walks all of it,
// listing every folder and reading every file. MediumError is the expected answer to damage;
// what the fuzzer looks for is a crash, a sanitizer report, a leak or a run that does not end.

#include "media/fat/fatimage.h"

#include <QBuffer>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

void readFile(FatImage &image, const QString &path)
{
    const std::unique_ptr<QIODevice> file = image.open(path);
    // Enough to cross clusters; reading all of every file would make cross-linked images slow
    // to fuzz without reaching more of the reader.
    file->read(65536);
    if (file->seek(file->size() / 2)) {
        file->read(4096);
    }
}

void walk(FatImage &image)
{
    QStringList folders{QString()};
    while (!folders.isEmpty()) {
        const QString folder = folders.takeLast();
        QList<MediumEntry> entries;
        try {
            entries = image.list(folder);
        } catch (const MediumError &) {
            continue;
        }
        for (const MediumEntry &entry : entries) {
            const QString path = folder.isEmpty() ? entry.name : folder + u'/' + entry.name;
            if (entry.folder) {
                folders.append(path);
            } else if (!entry.volumeLabel) {
                try {
                    readFile(image, path);
                } catch (const MediumError &) {
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer->open(QIODevice::ReadOnly);
    try {
        FatImage image(std::move(buffer), QStringLiteral("fuzz.img"));
        if (image.freeKB() < 0 || image.driveType() < 0) {
            __builtin_trap(); // neither can be negative
        }
        walk(image);
    } catch (const MediumError &) {
    }
    return 0;
}
