/*
 * Finds data that lies on more than one disk by comparing size and checksums instead of names.
 * readCopies() puts files and archive entries into one list, findContentDuplicates() gathers
 * pointers into it by size and CRC and splits each bucket by SHA-1, and addGroup() sorts the
 * copies and keeps them only if they span disks. The list must not change while the buckets are in
 * use, since they point into it.
 */
#include "search/contentduplicates.h"

#include "catalog/catalog.h"
#include "catalog/statements.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace {

struct ContentCopy
{
    DuplicateCopy copy;
    qint64 size = 0;
    quint32 crc = 0;
    QString sha1; // files only
};

// A file's CRC is hex text: "1F" gives 31, while empty text, other characters or a value beyond 32
// bits give none, and readCopies() then leaves the file out.
std::optional<quint32> crcOf(const QString &hex)
{
    bool ok = false;
    const quint32 crc = hex.toUInt(&ok, 16);
    return ok ? std::optional<quint32>(crc) : std::nullopt;
}

void readCopies(const Catalog &catalog, QList<ContentCopy> &copies)
{
    CatalogStatements::RowStatement files(
        catalog, QStringLiteral("SELECT Files.FileID, Files.ID, DISKS.DiskName, Files.FilePath, Files.FileName, "
                                "Files.FileSize, Files.FileCRC32, Files.FileSHA1 FROM Files "
                                "JOIN DISKS ON DISKS.ID = Files.ID WHERE Files.FileCRC32 IS NOT NULL"));
    files.select();
    while (files.next()) {
        const std::optional<quint32> crc = crcOf(files.string(6));
        if (!crc) {
            continue;
        }
        const SearchHit hit{SearchHit::File, files.string(4), files.string(2), files.number(1), files.number(0), 0};
        copies.append({{hit, files.string(2), files.string(3), crc}, files.number(5), *crc, files.string(7)});
    }
    CatalogStatements::RowStatement entries(
        catalog, QStringLiteral("SELECT ZipInfo.ItemID, ZipInfo.FileID, Files.ID, DISKS.DiskName, Files.FilePath, "
                                "Files.FileName, ZipInfo.ItemFileName, ZipInfo.ItemUncompressed, ZipInfo.ItemCRC "
                                "FROM ZipInfo JOIN Files ON Files.FileID = ZipInfo.FileID "
                                "JOIN DISKS ON DISKS.ID = Files.ID WHERE ZipInfo.ItemCRC IS NOT NULL"));
    entries.select();
    while (entries.next()) {
        // An entry's CRC is read as a number, and the cast keeps its low 32 bits, so -1 and
        // 4294967295 are the same CRC.
        const auto crc = quint32(entries.number(8));
        const SearchHit hit{SearchHit::ZipEntry, entries.string(6), entries.string(5),
                            entries.number(2),   entries.number(1), entries.number(0)};
        copies.append({{hit, entries.string(3), entries.string(4), crc}, entries.number(7), crc, {}});
    }
}

// The disk ID is compared before the folder so that the copies of two disks with the same name do
// not mix; addGroup() needs this, as it looks only at the first and last copy.
bool copyOrder(const DuplicateCopy &left, const DuplicateCopy &right)
{
    const int disk = left.diskName.compare(right.diskName, Qt::CaseInsensitive);
    if (disk != 0) {
        return disk < 0;
    }
    if (left.hit.diskId != right.hit.diskId) {
        return left.hit.diskId < right.hit.diskId;
    }
    const int folder = left.path.compare(right.path, Qt::CaseInsensitive);
    return folder != 0 ? folder < 0 : left.hit.name.compare(right.hit.name, Qt::CaseInsensitive) < 0;
}

// The group of those copies, when they lie on more than one disk.
void addGroup(QList<DuplicateGroup> &groups, QList<DuplicateCopy> copies, qint64 size, quint32 crc)
{
    std::sort(copies.begin(), copies.end(), copyOrder);
    if (copies.first().hit.diskId == copies.last().hit.diskId) {
        return; // sorted by disk name first, so one disk's copies are together
    }
    const QString name = copies.first().hit.name;
    groups.append({name, size, crc, std::move(copies)});
}

} // namespace

QList<DuplicateGroup> findContentDuplicates(const Catalog &catalog)
{
    QList<ContentCopy> copies;
    readCopies(catalog, copies);
    QMap<std::pair<qint64, quint32>, QList<const ContentCopy *>> bySum;
    for (const ContentCopy &copy : copies) {
        bySum[{copy.size, copy.crc}].append(&copy);
    }
    QList<DuplicateGroup> groups;
    for (auto sum = bySum.cbegin(); sum != bySum.cend(); ++sum) {
        if (sum->size() < 2) {
            continue;
        }
        QMap<QString, QList<DuplicateCopy>> bySha1;
        QList<DuplicateCopy> entries;
        for (const ContentCopy *copy : *sum) {
            // A file logged without a SHA-1 lands here too and is then treated like an entry.
            if (copy->sha1.isEmpty()) {
                entries.append(copy->copy);
            } else {
                bySha1[copy->sha1].append(copy->copy);
            }
        }
        if (bySha1.isEmpty()) {
            addGroup(groups, entries, sum.key().first, sum.key().second);
        }
        // With a file of one SHA-1 on disk 1, a file of another on disk 2 and an entry on disk 3,
        // two groups result, each file with the entry. Without the entry each file would be alone
        // and no group would be kept.
        for (const QList<DuplicateCopy> &files : std::as_const(bySha1)) {
            addGroup(groups, files + entries, sum.key().first, sum.key().second);
        }
    }
    // The groups were made in order of size and CRC, and the stable sort keeps that order where
    // count, name and size tie.
    std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup &left, const DuplicateGroup &right) {
        if (left.copies.size() != right.copies.size()) {
            return left.copies.size() > right.copies.size();
        }
        const int name = left.name.compare(right.name, Qt::CaseInsensitive);
        return name != 0 ? name < 0 : left.size < right.size;
    });
    return groups;
}
