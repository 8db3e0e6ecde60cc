/*
 * Reads a Commodore disk image sector by sector and turns its directory and chains of linked
 * sectors into entries and file contents. The constructor takes the layout from the size, then
 * loads the error bytes, the header sector and the free-block count, in that order because each
 * step uses what came before. Listing and opening both walk the directory anew from the kept
 * header, so both give a file the same name. The sector reads of an opened image go through
 * readSector, which returns a problem as text, and the caller decides whether that is fatal.
 */
#include "media/cbm/cbmimage.h"

#include "media/cbm/petscii.h"
#include "media/imagefolders.h"
#include "platform/imagefile.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <vector>

// A file of the directory and where its chain of sectors begins.
struct CbmImage::File
{
    MediumEntry entry;
    // Track 0 means the file has no sectors; open then gives an empty file.
    int track = 0;
    int sector = 0;
};

// A sector as read, or why it could not be.
struct CbmImage::Sector
{
    // All 256 bytes of the sector, or empty when problem is set, so test problem before indexing.
    QByteArray bytes;
    QString problem;
};

namespace {

constexpr qsizetype sectorBytes = 256;
constexpr qsizetype entryBytes = 32;
constexpr char padding = char(0xA0); // a shifted blank pads names to their 16 characters

// Type codes, in the low bits of an entry's type byte; bit 7 is set once the file is closed.
constexpr std::array<const char *, 6> typeNames = {"DEL", "SEQ", "PRG", "USR", "REL", "CBM"};

// Cuts a fixed-width field at its first padding byte; whatever is stored behind that byte is
// dropped, and a field without one is used whole. The result is a view into the caller's bytes,
// which must outlive it.
QByteArrayView padded(QByteArrayView stored)
{
    const qsizetype end = stored.indexOf(padding);
    return end < 0 ? stored : stored.first(end);
}

// Where the header holds the disk name and its ID.
qsizetype diskNameAt(const CbmLayout &layout)
{
    // Other fields are found from here too: the ID lies 18 bytes on and the format letters 21, so
    // at 0xA2 and 0xA5 on a 1541.
    return layout.drive == CbmLayout::D1581 ? 0x04 : 0x90;
}

QString sectorName(int track, int sector)
{
    return QStringLiteral("track %1 sector %2").arg(track).arg(sector);
}

// The free blocks one track's BAM entry counts, where they start at `at` with `stride` bytes a
// track, from `first` to `last`, leaving out the directory's track.
int bamCount(QByteArrayView bam, qsizetype at, qsizetype stride, int first, int last, int skipped)
{
    int free = 0;
    for (int track = first; track <= last; ++track) {
        if (track != skipped) {
            // The count is the first byte of a track's entry: with `at` 4 and a stride of 4, track
            // 3 is read at 4 + 2 * 4 = 12.
            free += uchar(bam[at + (track - first) * stride]);
        }
    }
    return free;
}

} // namespace

CbmImage::CbmImage(const QString &imagePath)
    : CbmImage(deviceBytes(openImageFile(imagePath)), imagePath)
{}

CbmImage::CbmImage(std::unique_ptr<ImageBytes> image, const QString &name)
    : m_image(std::move(image))
    , m_name(name)
{
    const std::optional<CbmLayout> layout = cbmLayoutForSize(m_image->size());
    if (!layout) {
        throw MediumError(QStringLiteral("%1 is not a Commodore disk image: %2 bytes is the size of no 1541, 1571 or "
                                         "1581 disk.")
                              .arg(m_name)
                              .arg(m_image->size()));
    }
    m_layout = *layout;
    if (m_layout.errorBytes) {
        m_errors.resize(m_layout.sectors);
        // The error bytes follow the last sector: at 683 * 256 = 174848 for 35 tracks. They are
        // loaded before the first readSector call, so that the header is checked against them as
        // well.
        if (!m_image->read(qint64(m_layout.sectors) * sectorBytes, m_errors.data(), m_errors.size())) {
            throw MediumError(QStringLiteral("Cannot read %1").arg(m_name));
        }
    }
    const int track = m_layout.directoryTrack();
    Sector header = readSector(track, 0);
    // The header's first byte links to the directory's track, which must be the header's own. The
    // problem is tested first because a failed read has no bytes to index. This also keeps the
    // kept link from being track 0, which would read as an empty directory.
    if (!header.problem.isEmpty() || header.bytes[0] != char(track)) {
        throw MediumError(QStringLiteral("The directory header of %1 (%2) is damaged%3.")
                              .arg(m_name, sectorName(track, 0),
                                   header.problem.isEmpty() ? QString() : QStringLiteral(": ") + header.problem));
    }
    m_header = header.bytes;
    // Counts from m_header, so this must follow its assignment.
    m_freeBlocks = countFreeBlocks();
}

CbmImage::~CbmImage() = default;

QList<MediumEntry> CbmImage::list(const QString &folder)
{
    if (!folder.isEmpty()) {
        throw noFolderError(m_name, folder);
    }
    QList<MediumEntry> entries;
    if (const QString name = label(); !name.isEmpty()) {
        entries.append(volumeLabelEntry(name));
    }
    for (const File &file : readDirectory()) {
        entries.append(file.entry);
    }
    return entries;
}

// Finds the entry in a fresh reading of the directory, then follows the file's links, gathering
// the whole contents in memory before returning a device. Damage anywhere in the chain therefore
// throws here, not during later reads.
std::unique_ptr<QIODevice> CbmImage::open(const QString &path)
{
    const QList<File> files = readDirectory();
    const File &file = fileNamed(files, path, m_name, path);
    const auto damaged = [&](const QString &problem) { return damagedFileError(m_name, path, problem); };
    QByteArray contents;
    // One flag for each sector of the image: a chain can't run for more steps than the disk has
    // sectors before a repeat is noticed.
    std::vector<bool> visited(std::size_t(m_layout.sectors), false);
    // A file written without blocks (directory art) starts at track 0.
    for (int track = file.track, sector = file.sector; track != 0;) {
        const Sector read = readSector(track, sector);
        if (!read.problem.isEmpty()) {
            throw damaged(read.problem);
        }
        // The index exists, since readSector reports a sector outside the disk as a problem.
        const int at = *m_layout.index(track, sector);
        if (visited[std::size_t(at)]) {
            throw damaged(QStringLiteral("its chain of sectors returns to %1").arg(sectorName(track, sector)));
        }
        visited[std::size_t(at)] = true;
        track = uchar(read.bytes[0]);
        sector = uchar(read.bytes[1]);
        // Track 0 marks the last sector. An offset of 0 there would make the length below -1, so
        // it is refused first.
        if (track == 0 && sector == 0) {
            throw damaged(QStringLiteral("its last sector counts no bytes"));
        }
        // In the last sector, the link's second byte is the offset of the last byte used.
        contents.append(read.bytes.sliced(2, track == 0 ? sector - 1 : sectorBytes - 2));
    }
    return memoryFile(contents);
}

VolumeIdentity CbmImage::volumeIdentity()
{
    // The 16 bytes of the name and two more come before the ID.
    const qsizetype id = diskNameAt(m_layout) + 18;
    return {label(), decodePetscii(padded(QByteArrayView(m_header).sliced(id, 2)))};
}

// Adds up the free blocks of each track but the directory's. On a 1541 image of 40 or 42 tracks,
// those above 35 add nothing, as the loop over the header's counts ends there.
int CbmImage::countFreeBlocks()
{
    const int directory = m_layout.directoryTrack();
    if (m_layout.drive == CbmLayout::D1581) {
        int free = 0;
        for (const int part : {1, 2}) {
            // A BAM sector that cannot be read counts nothing free.
            if (const Sector bam = readSector(directory, part); bam.problem.isEmpty()) {
                // Sector 1 covers tracks 1 to 40 and sector 2 tracks 41 to 80, each with entries
                // of 6 bytes from 0x10.
                const int first = part == 1 ? 1 : 41;
                free += bamCount(bam.bytes, 0x10, 6, first, first + 39, directory);
            }
        }
        return free;
    }
    int free = bamCount(m_header, 4, 4, 1, 35, directory);
    if (m_layout.drive == CbmLayout::D1571) {
        // The second side's maps lie at 53/0, three bytes a track. Its counts at 18/0 are not
        // always written (cc1541 leaves them zero), so the maps' free bits are counted.
        if (const Sector maps = readSector(directory + 35, 0); maps.problem.isEmpty()) {
            for (int track = 36; track <= 70; ++track) {
                const auto *map = reinterpret_cast<const uchar *>(maps.bytes.constData()) + (track - 36) * 3;
                // The three bytes form one number with the lowest sector in bit 0.
                const quint32 bits = map[0] | quint32(map[1]) << 8 | quint32(map[2]) << 16;
                // The mask drops bits for sectors the track has not: with 17 sectors it is
                // 0x1FFFF. Track 53, which holds the maps, counts as nothing free, like track 18.
                free += track == directory + 35 ? 0 : std::popcount(bits & ((1U << m_layout.sectorsOn(track)) - 1));
            }
        }
    }
    return free;
}

bool CbmImage::looksLikeCbmDisk(ImageBytes &image)
{
    const std::optional<CbmLayout> layout = cbmLayoutForSize(image.size());
    if (!layout) {
        return false;
    }
    const int track = layout->directoryTrack();
    QByteArray header(sectorBytes, '\0');
    // Reads the header straight from the image, without regard to error bytes. Sector 0 of the
    // directory track exists in every layout, so the offset always has a value.
    if (!image.read(*layout->offset(track, 0), header.data(), header.size())) {
        return false;
    }
    // The DOS version and format letters: "A" and "2A" on a 1541 or 1571, "D" and "3D" on a 1581.
    const bool d1581 = layout->drive == CbmLayout::D1581;
    const qsizetype format = diskNameAt(*layout) + 21;
    // The header must link to a sector that exists on its own track, and both copies of the format
    // letter must fit the drive.
    return header[0] == char(track) && layout->index(track, uchar(header[1])) && header[2] == (d1581 ? 'D' : 'A') &&
           QByteArrayView(header).sliced(format, 2) == QByteArrayView(d1581 ? "3D" : "2A");
}

// Follows the directory's chain from the link in the header and collects the used entries in disk
// order. A repeated or unreadable sector throws, so callers get the whole directory or none of it.
QList<CbmImage::File> CbmImage::readDirectory()
{
    QList<File> files;
    QHash<QString, int> seen;
    std::vector<bool> visited(std::size_t(m_layout.sectors), false);
    for (int track = uchar(m_header[0]), sector = uchar(m_header[1]); track != 0;) {
        const Sector read = readSector(track, sector);
        if (!read.problem.isEmpty()) {
            throw MediumError(QStringLiteral("The directory of %1 is damaged: %2.").arg(m_name, read.problem));
        }
        const auto at = std::size_t(*m_layout.index(track, sector));
        if (visited[at]) {
            throw MediumError(QStringLiteral("The directory of %1 is damaged: its chain of sectors returns to %2.")
                                  .arg(m_name, sectorName(track, sector)));
        }
        visited[at] = true;
        // Eight entries to a sector. The first two bytes of the sector are its link, which is why
        // an entry's own fields start at 2.
        for (qsizetype entry = 0; entry < sectorBytes; entry += entryBytes) {
            const QByteArrayView raw = QByteArrayView(read.bytes).sliced(entry, entryBytes);
            const uchar type = uchar(raw[2]);
            if (type == 0) {
                continue; // never used, or scratched
            }
            File file;
            const QString base = decodePetscii(padded(raw.sliced(5, 16)));
            // The type 0x82, a closed PRG, gives code 2. A code past the table, such as 7, becomes
            // the extension "7".
            const std::size_t code = type & 0x0F;
            const QString extension =
                code < typeNames.size() ? QString::fromLatin1(typeNames[code]) : QStringLiteral("%1").arg(code);
            // Counted by name and type together: a third HELLO.PRG becomes "HELLO~3.PRG", while
            // HELLO.SEQ keeps its plain name. The numbers depend on the order in the directory.
            const int copies = ++seen[base + u'.' + extension];
            file.entry.name = (copies > 1 ? base + u'~' + QString::number(copies) : base) + u'.' + extension;
            // The block count comes from the entry, not from the chain: 10 blocks give 2540 bytes,
            // though open may return fewer, or more if the count is wrong.
            file.entry.size = qint64(qFromLittleEndian<quint16>(raw.data() + 30)) * (sectorBytes - 2);
            file.track = uchar(raw[3]);
            file.sector = uchar(raw[4]);
            files.append(file);
        }
        track = uchar(read.bytes[0]);
        sector = uchar(read.bytes[1]);
    }
    return files;
}

// Reads one sector, or says why it can't. The index is checked first because it also bounds the
// lookup in m_errors, which holds one byte for each sector.
CbmImage::Sector CbmImage::readSector(int track, int sector)
{
    const std::optional<int> index = m_layout.index(track, sector);
    if (!index) {
        return {{}, QStringLiteral("%1 lies outside the disk").arg(sectorName(track, sector))};
    }
    if (!m_errors.isEmpty()) {
        // 1 reads well, and dumps without a reading of their own write 0.
        if (const uchar error = uchar(m_errors[*index]); error > 1) {
            return {{}, QStringLiteral("%1 was read with error %2").arg(sectorName(track, sector)).arg(error)};
        }
    }
    QByteArray bytes(sectorBytes, '\0');
    if (!m_image->read(qint64(*index) * sectorBytes, bytes.data(), bytes.size())) {
        return {{}, QStringLiteral("%1 cannot be read").arg(sectorName(track, sector))};
    }
    return {bytes, {}};
}

QString CbmImage::label() const
{
    return decodePetscii(padded(QByteArrayView(m_header).sliced(diskNameAt(m_layout), 16)));
}

std::optional<OpenedMedium> openCbmImage(const QString &file)
{
    static const QStringList imageSuffixes{QStringLiteral("d64"), QStringLiteral("d71"), QStringLiteral("d81")};
    if (!takesImage(file, imageSuffixes, CbmImage::looksLikeCbmDisk)) {
        return std::nullopt;
    }
    auto image = std::make_unique<CbmImage>(file);
    // The free space, format and capacity are taken before the return, which moves the image away.
    const qint64 freeBytes = qint64(image->freeBlocks()) * (sectorBytes - 2);
    const QString format = image->layout().format();
    const QString capacity = image->layout().capacity();
    return OpenedMedium{std::move(image), freeBytes, 0, format, capacity};
}
