// libFuzzer target for a catalog file from elsewhere: writes the bytes as voldex.mdb, opens it
// (which checks its tables and brings an earlier program's catalog up to date), lists its disks,
// their files and the archives' entries, and searches its names and notes. A damaged catalog is
// refused at the opening with its path on the first line, or fails a later step with the engine's
// text; what the fuzzer looks for is a crash, a sanitizer report, a leak or a run that does not
// end.
//
// What one input may cost is bounded by its size: past maxCatalogBytes it is not tried, so the
// engine reads no more pages than that holds; the time of one input is bounded by the fuzzer's
// -timeout (scripts/fuzz.sh), which counts a slower input a fault.

#include "catalog/archiveentries.h"
#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "search/catalogsearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

constexpr size_t maxCatalogBytes = 512 * 1024;

QTemporaryDir *folder = nullptr;

void search(const Catalog &catalog, const QString &text, SearchField field)
{
    for (SearchMethod method : {SearchMethod::Best, SearchMethod::Scan}) {
        const SearchHits hits = findHits(catalog, {text, field}, method);
        for (qsizetype i = 0; i < hits.size(); ++i) {
            hits.at(i);
        }
    }
}

void useCatalog(Catalog &catalog)
{
    for (const DiskRecord &disk : catalog.disks(DiskOrder::DiskName)) {
        for (const FileRecord &file : catalog.files(disk.ID, FileOrder::FileName)) {
            zipEntriesOf(catalog, file.FileID);
        }
        catalog.filesInOrder(catalog.fileIds(disk.ID, FileOrder::Natural));
    }
    // A name search through the name index, one through the search index, one read row by row.
    search(catalog, QStringLiteral("DOO*"), SearchField::Name);
    search(catalog, QStringLiteral("box"), SearchField::Description);
    search(catalog, QStringLiteral("?"), SearchField::Description);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    folder = new QTemporaryDir();
    return folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > maxCatalogBytes) {
        return -1; // not added to the corpus
    }
    QDir dir(folder->path());
    // The journal, or the WAL and its index when the header asks for them, go with the file.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        dir.remove(name);
    }
    const QString path = dir.filePath(QStringLiteral("voldex.mdb"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
        __builtin_trap(); // the scratch folder itself failed
    }
    file.close();

    std::unique_ptr<Catalog> catalog;
    try {
        catalog = Catalog::open(path);
    } catch (const CatalogError &refusal) {
        if (!refusal.text().section(QLatin1Char('\n'), 0, 0).contains(path)) {
            __builtin_trap(); // a refusal names the catalog on its first line
        }
        return 0;
    }
    try {
        useCatalog(*catalog);
    } catch (const CatalogError &) {
    }
    return 0;
}
