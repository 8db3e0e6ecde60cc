/*
 * Checks which roms of a DAT set the catalog holds, by their sums. Roms are indexed by size, the
 * catalogued files are streamed past that index to mark matches, and the marks are then sorted
 * into had, bad and missing.
 */
#include "dats/dataudit.h"

#include "catalog/filesums.h"

#include <QHash>

#include <algorithm>

// The strongest sum the rom gives decides alone: with a SHA1 that differs, an equal CRC32 does not
// count. Texts are compared exactly, letter case included.
bool sumsMatch(const DatRom &rom, const FileSums &file)
{
    if (!rom.sha1.isEmpty()) {
        return rom.sha1 == file.sha1;
    }
    if (!rom.md5.isEmpty()) {
        return rom.md5 == file.md5;
    }
    return !rom.crc32.isEmpty() && rom.crc32 == file.crc32;
}

DatAudit auditDatSet(const Catalog &catalog, qint64 setId)
{
    const QList<DatRom> roms = DatSets::roms(catalog, setId);
    // The roms by their size, -1 for those without one; each catalogued file then looks at the
    // few roms of its size only.
    QHash<qint64, QList<qsizetype>> bySize;
    for (qsizetype at = 0; at < roms.size(); ++at) {
        const DatRom &rom = roms.at(at);
        if (!rom.sha1.isEmpty() || !rom.md5.isEmpty() || !rom.crc32.isEmpty()) {
            bySize[rom.size.value_or(-1)].append(at);
        }
    }
    QList<bool> matched(roms.size(), false);
    readSummedFiles(
        catalog,
        [&](const SummedFile &file) {
            // A file of 100 bytes is tried against the roms listed under 100, then those under -1.
            for (const qint64 size : {file.FileSize, qint64(-1)}) {
                const auto candidates = bySize.constFind(size);
                if (candidates == bySize.cend()) {
                    continue;
                }
                for (const qsizetype at : *candidates) {
                    matched[at] = matched.at(at) || sumsMatch(roms.at(at), file.sums);
                }
            }
        },
        true);
    DatAudit audit;
    for (qsizetype at = 0; at < roms.size(); ++at) {
        const DatRom &rom = roms.at(at);
        // Roms without sums cannot be matched, so they enter no count.
        if (rom.sha1.isEmpty() && rom.md5.isEmpty() && rom.crc32.isEmpty()) {
            continue;
        }
        if (!matched.at(at)) {
            // Tested before the status, so an unmatched bad dump is listed as missing.
            audit.missing.append(rom);
        } else if (rom.status == QLatin1String("baddump")) {
            ++audit.badDumps;
        } else {
            ++audit.have;
        }
    }
    return audit;
}
