#pragma once

#include "archives/archivenames.h"
#include "archives/centraldirectory.h"

#include <optional>

class ArchiveBytes;
class QIODevice;

// The directory of an archive of the format, by that format's reader; each confirms the format
// by its signature first (NotAZipFile when it is not there).
ArchiveListing readArchiveListing(QIODevice &archive, ArchiveFormat format);

// The reader of ARJ's headers: the main header, then one header per entry, each with its CRC.
ArchiveListing readArjDirectory(QIODevice &archive);
// The reader of ARC's (and PAK's) headers, one before each entry's data.
ArchiveListing readArcDirectory(QIODevice &archive);
// The reader of RAR's headers (versions 1.5 to 4, and 5), one before each entry's data.
ArchiveListing readRarDirectory(QIODevice &archive);
// The reader of 7z's header (unpacked in memory when it is packed with LZMA, LZMA2 or Copy, as
// 7-Zip packs it; through libarchive when it is packed otherwise).
ArchiveListing readSevenZipDirectory(QIODevice &archive);
// A listing of that result and those entries.
ArchiveListing listingOf(ZipDir::Result result, QList<ZipDirEntry> entries = {});
// Runs a reader of the format's own over the archive's bytes; a device that fails is a drive
// that is not ready.
ArchiveListing readArchiveBytes(QIODevice &archive, ArchiveListing (*reader)(ArchiveBytes &));
// LZH, CAB, TAR (compressed or not) and a 7z whose header only libarchive unpacks, through
// libarchive, every entry's header read and its data passed over.
ArchiveListing readLibarchiveDirectory(QIODevice &archive, ArchiveFormat format);
// How far readLibarchiveEntry looks for its entry: past at most `entries` other entries, whose
// data (the sizes their headers give) add up to at most `bytes`. Passing an entry unpacks its
// data (a compressed TAR or a solid archive is one stream), but in a ZIP, whose directory says
// where each entry lies: there neither bound counts.
struct EntrySearchBound
{
    qint64 entries;
    qint64 bytes;
};

// The data of the archive's first file entry named name (letter case ignored; "DIR/NAME" for
// one in a folder) within the bound, unpacked in memory, at most limit bytes of it; through
// libarchive, so of a ZIP, LZH, CAB, 7z, RAR or TAR, never of an ARJ or ARC. Nothing when the
// archive holds no such entry there or it cannot be read (damaged, encrypted, the device failing).
std::optional<QByteArray> readLibarchiveEntry(QIODevice &archive, ArchiveFormat format, const QString &name,
                                              qint64 limit, EntrySearchBound bound);

// What CAB's own headers say of an entry that libarchive does not tell: its method in the
// format's terms ("MSZIP", "LZX:21") and the size of its compressed data. CAB compresses several
// entries together, in a folder: the folder's compressed size is given on its first entry, and
// 0 on the others.
struct EntryPacking
{
    QString method;
    qint64 compressedSize = 0;
};

// Each file's packing, in the order of the archive's file headers; nothing when the headers do
// not hold together. Throws DeviceFailed.
std::optional<QList<EntryPacking>> readCabPacking(ArchiveBytes &bytes);

// The times of an uncompressed TAR's pax headers that libarchive does not apply: a global
// header's (type 'g') holds for every entry after it that has none in its own header (type 'x'),
// over the time its TAR header gives. Asked entry after entry, in order.
class TarPaxTimes final
{
public:
    // The time for the entry whose headers start at offset, when the pax headers give it one
    // that libarchive does not. Throws DeviceFailed.
    std::optional<qint64> modifiedAt(ArchiveBytes &bytes, quint64 at);

private:
    std::optional<qint64> m_global;
};
