#pragma once

#include "platform/medium.h"

#include <QIODevice>
#include <QString>

#include <memory>
#include <vector>

class SectorDisk;
enum class SectorStatus : quint8;

// A disk as its file system reads it: the bytes of its sectors in order (cylinder by cylinder,
// head by head, sector by sector), with what the dump said of each. The one seam every file
// system reader reads through, whatever container the disk came in.
//
// A raw image is the trivial container: its bytes, every sector good. A decoded container lays
// its sectors out by the geometry most of its tracks share; a sector it lacks (or holds in
// another size) is a hole that read() refuses, never zeros taken for data.
class LogicalDisk final
{
    Q_DISABLE_COPY_MOVE(LogicalDisk)

public:
    // A raw image, open for reading and seekable; `name` names it in messages.
    LogicalDisk(std::unique_ptr<QIODevice> device, QString name);
    // The sectors of a decoded container. Throws MediumError when it holds no sectors to lay out.
    explicit LogicalDisk(const SectorDisk &disk);
    ~LogicalDisk();

    // Another reader of a decoded disk, sharing its bytes: the drives ask one image several
    // times in a command, and decoding it once is enough. Not for a raw image.
    std::shared_ptr<LogicalDisk> copy() const;

    const QString &name() const { return m_name; }
    qint64 size() const { return m_size; }
    int sectorSize() const { return m_sectorSize; }

    // Reads bytes of the disk; false when the range passes the end or a missing sector, or the
    // image cannot be read (errorString() then says which).
    bool read(qint64 offset, char *data, qint64 length);
    QString errorString() const { return m_error; }
    // Whether read() would find every sector of the range.
    bool readable(qint64 offset, qint64 length) const;

    // The sectors of the range that the dump read with an error, as weak, or not at all.
    int badSectors(qint64 offset, qint64 length) const;
    bool hasBadSectors() const { return m_badCount > 0; }
    // The status of the sector (numbered from 0 in disk order).
    SectorStatus status(qint64 sector) const;

    // Empty for a raw image.
    const DumpQuality &quality() const { return m_quality; }

private:
    // The first missing sector of the range; -1 for none.
    qint64 firstMissing(qint64 offset, qint64 length) const;
    // The track (cylinder * heads + head) a sector of a decoded disk lies on, and its place there.
    std::pair<qint64, int> placeOf(qint64 sector) const;

    std::unique_ptr<QIODevice> m_device;
    QString m_name;
    qint64 m_size = 0;
    int m_sectorSize = 512;
    std::vector<SectorStatus> m_status; // empty when every sector is good
    int m_badCount = 0;
    // Where each sector lies on the disk, for messages: the heads, the sectors most tracks hold,
    // the first sector's ID, and the disk's first sector of each track.
    int m_heads = 1;
    int m_sectorsPerTrack = 1;
    int m_firstId = 1;
    std::vector<qint64> m_trackStart;
    DumpQuality m_quality;
    QString m_error;
};
