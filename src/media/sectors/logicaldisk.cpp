/*
 * Presents a disk as one run of bytes, either straight from a device or laid out in memory from
 * the sectors of a SectorDisk. The second way settles a common geometry from the tracks, gives
 * each sector a fixed slot and records how well it was read. Reads then go through the range check
 * and the search for missing sectors before they touch the device. The sector statuses, the table
 * of track starts and the sector size are shared by these steps, and an empty status list means
 * that no sector is known to be bad.
 */
#include "media/sectors/logicaldisk.h"

#include "media/sectors/sectordisk.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>
#include <map>

namespace {

// The value most of the values take; the smallest of those tied.
int mostCommon(const QList<int> &values)
{
    std::map<int, int> counts;
    for (const int v : values) {
        ++counts[v];
    }
    // The map runs in ascending order and max_element keeps the first of equal counts, which is
    // what makes the smallest value win a tie.
    const auto best = std::max_element(counts.cbegin(), counts.cend(),
                                       [](const auto &a, const auto &b) { return a.second < b.second; });
    // No values give 0, which the constructor refuses as a sector size or count and leaves out of
    // the geometry text as a data rate.
    return best == counts.cend() ? 0 : best->first;
}

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::FM:
        return QStringLiteral("FM");
    case Encoding::MFM:
        return QStringLiteral("MFM");
    case Encoding::GCR:
        return QStringLiteral("GCR");
    case Encoding::Unknown:
        break;
    }
    return {};
}

// Deleted data was read correctly and only carries a different mark, so it does not count as bad.
bool isBad(SectorStatus status)
{
    return status != SectorStatus::Good && status != SectorStatus::DeletedData;
}

// The sector of the track with that ID: the first one read well when the track holds it twice.
const Sector *findSector(const Track &track, int id)
{
    const Sector *found = nullptr;
    for (const Sector &sector : track.sectors) {
        // A sector already found gives way only to a good one, so among several flawed copies the
        // first stays.
        if (sector.id == id &&
            (!found || (found->status != SectorStatus::Good && sector.status == SectorStatus::Good))) {
            found = &sector;
        }
    }
    return found;
}

} // namespace

// The size is asked of m_device because the parameter has been moved from by then; m_device must
// therefore be declared before m_size.
LogicalDisk::LogicalDisk(std::unique_ptr<QIODevice> device, QString name)
    : m_device(std::move(device))
    , m_name(std::move(name))
    , m_size(m_device->size())
{}

// Works in two passes: the tracks first vote on the geometry, then the sectors are copied to their
// slots. The bytes end up in a buffer of its own, which replaces the device. Throws MediumError
// when no usable layout comes out.
LogicalDisk::LogicalDisk(const SectorDisk &disk)
    : m_name(disk.name())
{
    // The layout most tracks share: the sector size, the first sector's ID and the count of
    // sectors a track holds.
    QList<int> sizes;
    QList<int> firstIds;
    QList<int> counts;
    QList<int> rates;
    QList<int> encodings;
    int cylinders = std::clamp(disk.cylinders, 0, 256);
    m_heads = std::clamp(disk.heads, 1, 2);
    // Tracks lying beyond the stated geometry widen it, so their places exist in the table built
    // below.
    for (const Track &track : disk.tracks()) {
        cylinders = std::max(cylinders, track.cylinder + 1);
        m_heads = std::max(m_heads, track.head + 1);
        if (track.sectors.isEmpty()) {
            continue;
        }
        int first = track.sectors.first().id;
        int last = first;
        for (const Sector &sector : track.sectors) {
            // A missing sector's data says nothing reliable about the sector size, but its ID
            // still counts towards the track's range.
            if (sector.status != SectorStatus::Missing) {
                sizes.append(int(sector.data.size()));
            }
            first = std::min(first, sector.id);
            last = std::max(last, sector.id);
        }
        firstIds.append(first);
        // The span of IDs is counted rather than the sectors, so a gap keeps its slot: IDs 1 to 9
        // without 5 still give 9.
        counts.append(last - first + 1);
        rates.append(track.dataRateKbps);
        encodings.append(int(track.encoding));
    }
    m_sectorSize = mostCommon(sizes);
    m_firstId = mostCommon(firstIds);
    m_sectorsPerTrack = mostCommon(counts);
    if (m_sectorSize <= 0 || m_sectorsPerTrack <= 0) {
        throw MediumError(QStringLiteral("%1 holds no sectors.").arg(m_name));
    }
    // Where each track's sectors start on the disk: the container's own count of each track's
    // sectors where its tracks differ (zoned GCR disks), the common count otherwise.
    const qsizetype places = qsizetype(cylinders) * m_heads;
    if (!disk.trackSectors.isEmpty() && disk.trackSectors.size() != places) {
        throw MediumError(QStringLiteral("%1 holds no sectors.").arg(m_name));
    }
    // One entry more than there are tracks, so the last holds the total. Two tracks of 9 sectors
    // give 0, 9, 18.
    m_trackStart.assign(places + 1, 0);
    for (qsizetype place = 0; place < places; ++place) {
        const int count = disk.trackSectors.isEmpty() ? m_sectorsPerTrack : disk.trackSectors[place];
        m_trackStart[place + 1] = m_trackStart[place] + std::clamp(count, 0, 256);
    }
    const qint64 sectors = m_trackStart.back();
    // Checked before the buffer is allocated, so an absurd geometry cannot ask for huge amounts of
    // memory.
    if (sectors * m_sectorSize > SectorDisk::maxDecodedBytes) {
        throw MediumError(QStringLiteral("%1 describes more than a diskette holds.").arg(m_name));
    }

    // cylinder * heads + head -> the first track read there: insert keeps the last it is given,
    // so the tracks go in from the last.
    QHash<int, const Track *> byPlace;
    for (auto it = disk.tracks().crbegin(); it != disk.tracks().crend(); ++it) {
        byPlace.insert(it->cylinder * m_heads + it->head, &*it);
    }

    // Slots that receive no sector stay zero; their Missing status is what keeps read() from
    // passing those zeros off as data.
    QByteArray bytes(sectors * m_sectorSize, '\0');
    m_status.assign(sectors, SectorStatus::Good);
    for (qint64 n = 0; n < sectors; ++n) {
        const auto [place, index] = placeOf(n);
        const Track *track = byPlace.value(int(place));
        const Sector *sector = track ? findSector(*track, m_firstId + index) : nullptr;
        SectorStatus &status = m_status[n];
        // A sector of another size than the common one does not fit its slot, so it counts as
        // missing even if it was read well.
        if (!sector || sector->data.size() != m_sectorSize) {
            status = SectorStatus::Missing;
        } else {
            // Sectors with CRC errors are copied too, so their bytes stay available and only the
            // status tells of the damage.
            status = sector->status;
            std::copy(sector->data.cbegin(), sector->data.cend(), bytes.begin() + n * m_sectorSize);
        }
        switch (status) {
        case SectorStatus::Good:
            ++m_quality.good;
            break;
        case SectorStatus::DataCrcError:
        case SectorStatus::HeaderCrcError:
            ++m_quality.crcErrors;
            break;
        case SectorStatus::DeletedData:
            ++m_quality.deleted;
            break;
        case SectorStatus::Missing:
            ++m_quality.missing;
            break;
        case SectorStatus::Weak:
            ++m_quality.weak;
            break;
        }
        m_badCount += isBad(status) ? 1 : 0;
    }
    // An empty list stands for a disk with nothing but good sectors, which lets the lookups below
    // return at once.
    if (std::all_of(m_status.cbegin(), m_status.cend(), [](SectorStatus s) { return s == SectorStatus::Good; })) {
        m_status.clear();
    }

    m_quality.container = disk.container;
    m_quality.comment = disk.comment;
    // A zoned disk's tracks hold from so many sectors to so many: "80 x 2 x 8-12 x 512".
    QString perTrack = QString::number(m_sectorsPerTrack);
    if (!disk.trackSectors.isEmpty()) {
        const auto [fewest, most] = std::minmax_element(disk.trackSectors.cbegin(), disk.trackSectors.cend());
        perTrack = *fewest == *most ? QString::number(*most) : QStringLiteral("%1-%2").arg(*fewest).arg(*most);
    }
    QStringList geometry{
        QStringLiteral("%1 x %2 x %3 x %4").arg(cylinders).arg(m_heads).arg(perTrack).arg(m_sectorSize)};
    const QString encoding = encodingName(Encoding(mostCommon(encodings)));
    if (!encoding.isEmpty()) {
        geometry.append(encoding);
    }
    if (const int rate = mostCommon(rates); rate > 0) {
        geometry.append(QStringLiteral("%1 kbit/s").arg(rate));
    }
    m_quality.geometry = geometry.join(QLatin1String(", "));

    m_size = bytes.size();
    auto buffer = std::make_unique<QBuffer>();
    // The data has to be set before opening, as QBuffer ignores setData() while it is open.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_device = std::move(buffer);
}

LogicalDisk::~LogicalDisk() = default;

// Gives a second disk over the same bytes with a read position and error text of its own. The
// device must be a QBuffer, as it is for a disk built from sectors. A field added to the class
// that the private constructor does not set has to be copied here as well.
std::shared_ptr<LogicalDisk> LogicalDisk::copy() const
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(qobject_cast<const QBuffer *>(m_device.get())->data()); // shared, not copied
    buffer->open(QIODevice::ReadOnly);
    std::shared_ptr<LogicalDisk> other(new LogicalDisk(std::move(buffer), m_name));
    other->m_sectorSize = m_sectorSize;
    other->m_status = m_status;
    other->m_badCount = m_badCount;
    other->m_heads = m_heads;
    other->m_sectorsPerTrack = m_sectorsPerTrack;
    other->m_firstId = m_firstId;
    other->m_trackStart = m_trackStart;
    other->m_quality = m_quality;
    return other;
}

std::pair<qint64, int> LogicalDisk::placeOf(qint64 sector) const
{
    // Finds the first track starting after the sector and steps back one. With starts 0, 9, 18,
    // sector 9 gives place 1, index 0. Tracks without sectors are passed over, since their start
    // equals the next one's.
    const auto next = std::upper_bound(m_trackStart.cbegin(), m_trackStart.cend(), sector);
    const qint64 place = next - m_trackStart.cbegin() - 1;
    return {place, int(sector - m_trackStart[place])};
}

// Only missing sectors make a range unreadable; whether it lies within the disk is left to read().
bool LogicalDisk::readable(qint64 offset, qint64 length) const
{
    return firstMissing(offset, length) < 0;
}

qint64 LogicalDisk::firstMissing(qint64 offset, qint64 length) const
{
    if (!m_status.empty() && length > 0 && offset >= 0) {
        // The last byte decides the last sector: with 512-byte sectors, 20 bytes at offset 500 end
        // at byte 519 and so touch sectors 0 and 1.
        const qint64 last = std::min<qint64>((offset + length - 1) / m_sectorSize, qint64(m_status.size()) - 1);
        for (qint64 n = offset / m_sectorSize; n <= last; ++n) {
            if (m_status[n] == SectorStatus::Missing) {
                return n;
            }
        }
    }
    return -1;
}

// On failure returns false and leaves the reason in m_error. Sectors with CRC errors are delivered
// as they are; badSectors() tells whether a range holds some.
bool LogicalDisk::read(qint64 offset, char *data, qint64 length)
{
    if (offset < 0 || length < 0 || offset + length > m_size) {
        m_error = QStringLiteral("%1 ends early").arg(m_name);
        return false;
    }
    if (const qint64 missing = firstMissing(offset, length); missing >= 0) {
        // The place counts heads within cylinders, so with two heads place 5 is cylinder 2, head
        // 1. The index is turned back into the ID recorded on the disk.
        const auto [track, index] = placeOf(missing);
        m_error = QStringLiteral("%1: sector %2 of cylinder %3, head %4 is missing")
                      .arg(m_name)
                      .arg(m_firstId + index)
                      .arg(track / m_heads)
                      .arg(track % m_heads);
        return false;
    }
    // A short read counts as a failure too, so success means the whole length was filled.
    if (!m_device->seek(offset) || m_device->read(data, length) != length) {
        m_error = QStringLiteral("Cannot read %1: %2").arg(m_name, m_device->errorString());
        return false;
    }
    return true;
}

// Counts the sectors a range touches even partly, missing ones included.
int LogicalDisk::badSectors(qint64 offset, qint64 length) const
{
    if (m_status.empty() || length <= 0) {
        return 0;
    }
    const qint64 last = std::min<qint64>((offset + length - 1) / m_sectorSize, qint64(m_status.size()) - 1);
    int bad = 0;
    for (qint64 n = std::max<qint64>(0, offset / m_sectorSize); n <= last; ++n) {
        bad += isBad(m_status[n]) ? 1 : 0;
    }
    return bad;
}

SectorStatus LogicalDisk::status(qint64 sector) const
{
    // A sector outside the list reports Good, which also covers disks that keep no statuses.
    return sector >= 0 && sector < qint64(m_status.size()) ? m_status[sector] : SectorStatus::Good;
}
