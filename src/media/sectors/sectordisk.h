#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a disk image container holds: the tracks of a diskette as they were read, each with its
// sectors as their ID fields name them, and what the reading said of each.

enum class SectorStatus : quint8 {
    Good,
    DataCrcError,   // the data was read, but its CRC does not agree
    HeaderCrcError, // the ID field's CRC does not agree
    DeletedData,    // written with a deleted-data address mark; the bytes are good
    Missing,        // no data: an unreadable or unformatted place, or a track the dump lacks
    Weak,           // read differently on different revolutions, or marked so by the dump
};

enum class Encoding : quint8 { Unknown, FM, MFM, GCR };

struct Sector
{
    int cylinder = 0; // as the ID field says, which need not be the track's
    int head = 0;
    int id = 0;
    QByteArray data;
    SectorStatus status = SectorStatus::Good;
};

struct Track
{
    int cylinder = 0; // where the dump read it
    int head = 0;
    Encoding encoding = Encoding::Unknown;
    int dataRateKbps = 0; // 0 where the container does not tell
    QList<Sector> sectors;
};

// A decoded container: its tracks, and what it says of itself.
class SectorDisk final
{
public:
    // `name` names the image in messages.
    explicit SectorDisk(QString name);

    // "ImageDisk 1.18", "Teledisk 2.1"
    QString container;
    // The dump's own words: its comment, or the program that wrote it.
    QString comment;
    // The cylinders and heads the container says the disk has, where it says so; a dump cut off
    // before its last tracks still has them, missing.
    int cylinders = 0;
    int heads = 0;
    // The count of sectors of each track (cylinder * heads + head), for disks whose tracks differ
    // (the zones of a GCR disk); empty where every track holds as many as most do.
    QList<int> trackSectors;

    const QString &name() const { return m_name; }
    const QList<Track> &tracks() const { return m_tracks; }
    // Adds a decoded track. A container can describe far more than any diskette holds in a few
    // bytes (a sector of 8 KB from one fill byte): past maxDecodedBytes this throws MediumError.
    void addTrack(Track track);

    static constexpr qint64 maxDecodedBytes = 32 << 20;

private:
    QString m_name;
    QList<Track> m_tracks;
    qint64 m_bytes = 0;
};
