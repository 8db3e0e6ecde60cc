#include "media/sectors/sectordisk.h"

#include "platform/medium.h"

SectorDisk::SectorDisk(QString name)
    : m_name(std::move(name))
{}

void SectorDisk::addTrack(Track track)
{
    // Each sector counts at least a little, so that a dump of empty sectors is bounded as well.
    for (const Sector &sector : track.sectors) {
        m_bytes += sector.data.size() + 16;
    }
    if (m_bytes > maxDecodedBytes || m_tracks.size() >= 4096) {
        throw MediumError(QStringLiteral("%1 describes more than a diskette holds.").arg(m_name));
    }
    m_tracks.append(std::move(track));
}
