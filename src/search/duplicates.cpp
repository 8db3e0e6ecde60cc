#include "search/duplicates.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/enginehandle.h"
#include "catalog/enginestatement.h"
#include "search/duplicategroups.h"

#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

using namespace Duplicates;

QList<DuplicateGroup> findDuplicates(const Catalog &catalog)
{
    // The file's pass folds only the names beyond A to Z itself; on a server every name is.
    const bool server = catalog.engine().isServer();
    sqlite3 *engine = server ? nullptr : engineOf(catalog);
    std::optional<ReadTransaction> read;
    std::unique_ptr<CopyLookups> lookups;
    ServerCandidates candidates;
    if (server) {
        candidates = serverCandidateRows(catalog);
        lookups = serverLookups(catalog, candidates);
    } else {
        read.emplace(engine);
        lookups = engineLookups(engine);
    }
    // On the catalog file the disks are read first: the catalog's read has then begun, and no
    // writer can change the catalog before the pass has read both indexes.
    DiskNames disks;
    disks.names = lookups->diskNames();
    for (auto disk = disks.names.cbegin(); disk != disks.names.cend(); ++disk) {
        disks.folded.insert(disk.key(), disk->toCaseFolded());
    }
    QList<RangeGroups> ranges = server ? QList<RangeGroups>{{{}, std::move(candidates.folded)}}
                                       : allRangeGroups(catalog, engine, !read->own(), disks);
    QHash<Key, QList<Row>> folded;
    for (RangeGroups &range : ranges) {
        for (auto group = range.folded.begin(); group != range.folded.end(); ++group) {
            folded[group.key()].append(std::move(*group));
        }
    }
    // A few letters outside A to Z fold into it (the Kelvin sign into k): the rows of A to Z alone
    // of such a key are read again into its folded group, whose run of them is then no group of
    // its own.
    QSet<Key> readAgain;
    for (auto group = folded.begin(); group != folded.end(); ++group) {
        if (!server && isAscii(group.key().first)) {
            addAsciiEquals(catalog, group.key(), *group);
            readAgain.insert(group.key());
        }
    }
    QList<FoundGroup> found;
    for (RangeGroups &range : ranges) {
        for (FoundGroup &group : range.found) {
            if (readAgain.isEmpty() || !readAgain.contains({group.first, group.second.size})) {
                found.append(std::move(group));
            }
        }
    }
    QList<const QList<Row> *> foldedRows;
    for (auto group = folded.cbegin(); group != folded.cend(); ++group) {
        foldedRows.append(&group.value());
    }
    QHash<qint64, quint32> crcs;
    addEntryCrcs(*lookups, foldedRows, crcs);
    GroupMaker maker(disks, crcs, *lookups);
    for (auto group = folded.cbegin(); group != folded.cend(); ++group) {
        maker.add(group.key(), group.value(), found);
    }
    std::sort(found.begin(), found.end(), [](const auto &l, const auto &r) {
        if (l.second.copies.size() != r.second.copies.size()) {
            return l.second.copies.size() > r.second.copies.size();
        }
        return std::tie(l.first, l.second.size, l.second.crc) < std::tie(r.first, r.second.size, r.second.crc);
    });
    QList<DuplicateGroup> groups;
    groups.reserve(found.size());
    for (auto &[name, group] : found) {
        groups.append(std::move(group));
    }
    return groups;
}

QStringList duplicateHeadings()
{
    return {QStringLiteral("Group"), QStringLiteral("Name"),   QStringLiteral("Size"),    QStringLiteral("Disk ID"),
            QStringLiteral("Disk"),  QStringLiteral("Folder"), QStringLiteral("Archive"), QStringLiteral("CRC")};
}

QString crcText(const std::optional<quint32> &crc)
{
    return crc ? QStringLiteral("%1").arg(*crc, 8, 16, QLatin1Char('0')).toUpper() : QString();
}

QStringList duplicateFields(qsizetype groupNumber, const DuplicateGroup &group, const DuplicateCopy &copy)
{
    return {QString::number(groupNumber),
            copy.hit.name,
            QString::number(group.size),
            QString::number(copy.hit.diskId),
            copy.diskName,
            copy.path,
            copy.hit.kind == SearchHit::ZipEntry ? copy.hit.container : QString(),
            crcText(copy.crc)};
}
