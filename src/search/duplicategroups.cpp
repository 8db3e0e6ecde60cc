#include "search/duplicategroups.h"

#include "catalog/enginehandle.h"
#include "catalog/enginestatement.h"
#include "search/nameindexpass.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <tuple>
#include <vector>

namespace Duplicates {

namespace {

// The copies of one name and size as groups: one for each CRC they hold, each also holding the
// copies whose CRC is unknown; all of them in one group when no two CRCs differ.
QList<DuplicateGroup> splitByCrc(const QList<DuplicateCopy> &copies)
{
    QList<quint32> known;
    for (const DuplicateCopy &copy : copies) {
        if (copy.crc && !known.contains(*copy.crc)) {
            known.append(*copy.crc);
        }
    }
    if (known.size() <= 1) {
        DuplicateGroup group;
        group.crc = known.isEmpty() ? std::nullopt : std::optional<quint32>(known.first());
        group.copies = copies;
        return {group};
    }
    QList<DuplicateGroup> groups;
    for (const quint32 crc : std::as_const(known)) {
        DuplicateGroup group;
        group.crc = crc;
        std::copy_if(copies.cbegin(), copies.cend(), std::back_inserter(group.copies),
                     [crc](const DuplicateCopy &copy) { return !copy.crc || *copy.crc == crc; });
        groups.append(std::move(group));
    }
    return groups;
}

} // namespace

GroupMaker::GroupMaker(const DiskNames &disks, const QHash<qint64, quint32> &crcs, CopyLookups &lookups)
    : m_disks(disks)
    , m_crcs(crcs)
    , m_places(lookups)
{}

void GroupMaker::add(const Key &key, const QList<Row> &rows, QList<FoundGroup> &found)
{
    QList<DuplicateCopy> copies;
    copies.reserve(rows.size());
    for (const Row &row : rows) {
        copies.append(copyOf(row));
    }
    for (DuplicateGroup &duplicate : splitByCrc(copies)) {
        const qint64 firstDisk = duplicate.copies.first().hit.diskId;
        if (std::all_of(duplicate.copies.cbegin(), duplicate.copies.cend(),
                        [&](const DuplicateCopy &copy) { return copy.hit.diskId == firstDisk; })) {
            continue;
        }
        std::sort(duplicate.copies.begin(), duplicate.copies.end(),
                  [&](const DuplicateCopy &l, const DuplicateCopy &r) {
                      const QString leftDisk = m_disks.folded.value(l.hit.diskId);
                      const QString rightDisk = m_disks.folded.value(r.hit.diskId);
                      return std::tie(leftDisk, l.hit.diskId, l.path, l.hit.container, l.hit.name) <
                             std::tie(rightDisk, r.hit.diskId, r.path, r.hit.container, r.hit.name);
                  });
        duplicate.name = duplicate.copies.first().hit.name;
        duplicate.size = key.second;
        found.append({key.first, std::move(duplicate)});
    }
}

DuplicateCopy GroupMaker::copyOf(const Row &row)
{
    DuplicateCopy copy;
    copy.hit.kind = row.kind;
    copy.hit.name = row.name;
    if (row.kind == SearchHit::File) {
        copy.hit.diskId = row.holder;
        copy.hit.fileId = row.id;
        copy.path = row.path;
        copy.diskName = m_disks.names.value(copy.hit.diskId);
        copy.hit.container = copy.diskName;
    } else {
        const FilePlace &archive = m_places.of(row.holder);
        copy.hit.diskId = archive.disk;
        copy.hit.fileId = row.holder;
        copy.hit.itemId = row.id;
        copy.hit.container = archive.name;
        copy.path = archive.path;
        copy.diskName = m_disks.names.value(copy.hit.diskId);
        if (const auto crc = m_crcs.constFind(row.id); crc != m_crcs.cend()) {
            copy.crc = *crc;
        }
    }
    return copy;
}

namespace {

RangeGroups rangeGroups(sqlite3 *engine, const NameRange &range, const DiskNames &disks)
{
    // One read for the whole range, its lock taken once: a connection of its own would else take
    // it again for each statement, and could wait behind a writer that waits for the catalog's
    // read to end.
    const ReadTransaction read(engine);
    Candidates candidates = indexCandidates(engine, range);
    QList<const QList<Row> *> runs;
    for (const auto &[key, rows] : std::as_const(candidates.runs)) {
        runs.append(&rows);
    }
    const std::unique_ptr<CopyLookups> lookups = engineLookups(engine);
    QHash<qint64, quint32> crcs;
    addEntryCrcs(*lookups, runs, crcs);
    RangeGroups groups;
    GroupMaker maker(disks, crcs, *lookups);
    for (const auto &[key, rows] : std::as_const(candidates.runs)) {
        maker.add(key, rows, groups.found);
    }
    groups.folded = std::move(candidates.folded);
    return groups;
}

} // namespace

// The groups of every range of names. The ranges are read at once, each on a kept thread and a
// side connection of the catalog's (kept between passes and searches) that waits for a writer as
// long as the catalog's does; the catalog's read, begun before, keeps any writer from changing the
// file meanwhile. Inside the caller's unit of
// work all is read on the catalog's connection, which alone sees what that work has written.
QList<RangeGroups> allRangeGroups(const Catalog &catalog, sqlite3 *engine, bool callersWork, const DiskNames &disks)
{
    if (callersWork) {
        return {rangeGroups(engine, {}, disks)};
    }
    // The engine's walk of the rows is most of the pass: each of eight ranges read at once takes
    // about an eighth of it.
    constexpr int threads = 8;
    const QList<NameRange> ranges = nameRanges(engine, threads);
    const SideConnection::Place place = SideConnection::Place::of(engine);
    std::vector<std::unique_ptr<SideRead<RangeGroups>>> apart;
    for (const NameRange &range : ranges) {
        apart.push_back(
            std::make_unique<SideRead<RangeGroups>>(catalog.sideConnections(), place, [&range, &disks](sqlite3 *side) {
                return rangeGroups(side, range, disks);
            }));
    }
    QList<RangeGroups> all;
    for (const std::unique_ptr<SideRead<RangeGroups>> &range : apart) {
        all.append(range->get());
    }
    return all;
}

} // namespace Duplicates
