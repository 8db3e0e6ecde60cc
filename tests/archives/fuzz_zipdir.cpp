// libFuzzer target for an archive directory reader: reads the bytes as an archive on a medium
// (FUZZ.ZIP, or the name VOLDEX_FUZZ_ARCHIVE gives the target at build time, whose format then
// picks the reader) and
// makes of every entry what the ZIP logger records. A result code is the expected answer to
// damage; what the fuzzer looks for is a crash, a sanitizer report, a leak or a run that does not
// end.

#include "archives/zipdir.h"
#include "logging/logzipentries.h"
#include "platform/medium.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

#ifdef VOLDEX_FUZZ_ARCHIVE
const QString archiveName = QStringLiteral(VOLDEX_FUZZ_ARCHIVE);
#else
const QString archiveName = QStringLiteral("FUZZ.ZIP");
#endif

// A medium whose root holds the one archive.
class ArchiveMedium final : public Medium
{
public:
    explicit ArchiveMedium(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {}

    QList<MediumEntry> list(const QString &folder) override
    {
        if (!folder.isEmpty()) {
            throw MediumError(QStringLiteral("No such file or directory"));
        }
        MediumEntry entry;
        entry.name = archiveName;
        entry.size = m_bytes.size();
        return {entry};
    }

    std::unique_ptr<QIODevice> open(const QString &) override
    {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(m_bytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }

private:
    QByteArray m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ArchiveMedium medium(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    ZipDir reader;
    const ZipDir::Result result = reader.read(medium, archiveName);
    if (result != ZipDir::Read && !reader.entries().isEmpty()) {
        __builtin_trap(); // a failed read keeps no entries
    }
    for (const ZipDirEntry &entry : reader.entries()) {
        if (entry.date().size() != 8 || entry.time().size() != 8) {
            __builtin_trap(); // two digits a field, whatever the fields hold
        }
        shortZipName(entry.name);
        zipMethodName(entry.method);
        if (archiveFormatOfName(archiveName) != ArchiveFormat::Zip && entry.methodName.isEmpty()) {
            __builtin_trap(); // every other format names its methods
        }
    }
    return 0;
}
