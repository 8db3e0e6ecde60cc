#include "media/apple/dos33image.h"

#include "media/imagefolders.h"
#include "platform/imagefile.h"

#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <array>
#include <bit>
#include <vector>

struct Dos33Image::File
{
    MediumEntry entry;
    int track = 0; // of its first track/sector list
    int sector = 0;
};

namespace {

constexpr qint64 sectorBytes = 256;
constexpr int tracks = 35;
constexpr int sectorsPerTrack = 16;
constexpr qint64 diskBytes = tracks * sectorsPerTrack * sectorBytes;
constexpr int vtocTrack = 17;
constexpr qsizetype entryBytes = 35;

// Where DOS's sector of a track lies in an image of ProDOS blocks: the physical sector it is
// written to, then the half block ProDOS reads from that physical sector.
qint64 prodosOrderOffset(int track, int sector)
{
    constexpr std::array<int, 16> dosPhysical = {0, 13, 11, 9, 7, 5, 3, 1, 14, 12, 10, 8, 6, 4, 2, 15};
    constexpr std::array<int, 16> prodosHalfOfPhysical = {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
    const int half = prodosHalfOfPhysical[std::size_t(dosPhysical[std::size_t(sector)])];
    return (qint64(track) * 8 + half / 2) * 512 + (half % 2) * sectorBytes;
}

qint64 offsetOf(bool prodosOrder, int track, int sector)
{
    return prodosOrder ? prodosOrderOffset(track, sector) : (qint64(track) * sectorsPerTrack + sector) * sectorBytes;
}

bool validSector(int track, int sector)
{
    return track >= 0 && track < tracks && sector >= 0 && sector < sectorsPerTrack;
}

QString sectorName(int track, int sector)
{
    return QStringLiteral("track %1 sector %2").arg(track).arg(sector);
}

// The volume table of contents in the order given, when it is one: the catalog's first sector,
// DOS 3.3's 122 sector pairs a list, and 35 tracks of 16 sectors of 256 bytes.
bool vtocAt(ImageBytes &image, bool prodosOrder, QByteArray &vtoc)
{
    vtoc.resize(sectorBytes);
    return image.size() == diskBytes && image.read(offsetOf(prodosOrder, vtocTrack, 0), vtoc.data(), sectorBytes) &&
           validSector(uchar(vtoc[1]), uchar(vtoc[2])) && uchar(vtoc[1]) != 0 && uchar(vtoc[3]) == 3 &&
           uchar(vtoc[0x27]) == 122 && uchar(vtoc[0x34]) == tracks && uchar(vtoc[0x35]) == sectorsPerTrack &&
           qFromLittleEndian<quint16>(vtoc.constData() + 0x36) == sectorBytes;
}

// How well the catalog reads in the order given: each entry in use that names a track/sector
// list, and each such list that holds only sectors of the disk, counts one for, the others one
// against. Sectors 0 and 15 of a track lie at the same place in both orders, and the catalog
// starts at sector 15: only what follows tells the orders apart.
int catalogScore(ImageBytes &image, bool prodosOrder, QByteArrayView vtoc)
{
    const auto read = [&](int track, int sector) {
        QByteArray bytes(sectorBytes, '\0');
        return validSector(track, sector) && image.read(offsetOf(prodosOrder, track, sector), bytes.data(), sectorBytes)
                   ? bytes
                   : QByteArray();
    };
    int score = 0;
    int track = uchar(vtoc[1]);
    int sector = uchar(vtoc[2]);
    for (int sectors = 0; track != 0 && sectors < sectorsPerTrack; ++sectors) {
        const QByteArray catalog = read(track, sector);
        if (catalog.isEmpty()) {
            return score - 1;
        }
        for (qsizetype at = 0x0B; at + entryBytes <= sectorBytes; at += entryBytes) {
            const int listTrack = uchar(catalog[at]);
            if (listTrack == 0 || listTrack == 0xFF) {
                continue;
            }
            const QByteArray list = read(listTrack, uchar(catalog[at + 1]));
            bool valid = !list.isEmpty() && list[0] == 0;
            for (qsizetype pair = 0x0C; valid && pair + 1 < sectorBytes; pair += 2) {
                valid = validSector(uchar(list[pair]), uchar(list[pair + 1]));
            }
            score += valid ? 2 : -2;
        }
        track = uchar(catalog[1]);
        sector = uchar(catalog[2]);
    }
    return score;
}

} // namespace

Dos33Image::Dos33Image(const QString &imagePath)
    : Dos33Image(deviceBytes(openImageFile(imagePath)), imagePath)
{}

Dos33Image::Dos33Image(std::unique_ptr<ImageBytes> image, const QString &name)
    : m_image(std::move(image))
    , m_name(name)
{
    if (!vtocAt(*m_image, false, m_vtoc)) {
        throw MediumError(QStringLiteral("%1 is not a DOS 3.3 diskette image.").arg(m_name));
    }
    // The order whose catalog reads better; where both read alike, the one the name says.
    const int dosScore = catalogScore(*m_image, false, m_vtoc);
    const int prodosScore = catalogScore(*m_image, true, m_vtoc);
    m_prodosOrder = prodosScore > dosScore ||
                    (prodosScore == dosScore && QFileInfo(name).suffix().compare(u"po", Qt::CaseInsensitive) == 0);
    m_serial = QString::number(uchar(m_vtoc[6]));
    // Four bytes a track from 0x38, of which the first two map its sectors: a set bit is free.
    for (int track = 0; track < tracks; ++track) {
        const qsizetype at = 0x38 + track * 4;
        m_freeSectors += std::popcount(uchar(m_vtoc[at])) + std::popcount(uchar(m_vtoc[at + 1]));
    }
}

Dos33Image::~Dos33Image() = default;

QList<MediumEntry> Dos33Image::list(const QString &folder)
{
    if (!folder.isEmpty()) {
        throw noFolderError(m_name, folder);
    }
    QList<MediumEntry> entries;
    for (const File &file : readCatalog()) {
        entries.append(file.entry);
    }
    return entries;
}

std::unique_ptr<QIODevice> Dos33Image::open(const QString &path)
{
    const QList<File> files = readCatalog();
    const File &file = fileNamed(files, path, m_name, path);
    const auto damaged = [&](const QString &problem) { return damagedFileError(m_name, path, problem); };
    QByteArray contents;
    std::vector<bool> visited(std::size_t(tracks * sectorsPerTrack), false);
    // The file's track/sector lists, each naming up to 122 of its data sectors from 0x0C on.
    for (int track = file.track, sector = file.sector; track != 0;) {
        if (!validSector(track, sector)) {
            throw damaged(QStringLiteral("%1 lies outside the disk").arg(sectorName(track, sector)));
        }
        if (visited[std::size_t(track * sectorsPerTrack + sector)]) {
            throw damaged(QStringLiteral("its chain of sectors returns to %1").arg(sectorName(track, sector)));
        }
        visited[std::size_t(track * sectorsPerTrack + sector)] = true;
        const QByteArray list = this->sector(track, sector, path);
        for (qsizetype at = 0x0C; at + 1 < sectorBytes; at += 2) {
            const int dataTrack = uchar(list[at]);
            const int dataSector = uchar(list[at + 1]);
            if (dataTrack == 0) {
                break; // the end of the file (or a hole, which DOS writes only in random-access files)
            }
            if (!validSector(dataTrack, dataSector)) {
                throw damaged(QStringLiteral("%1 lies outside the disk").arg(sectorName(dataTrack, dataSector)));
            }
            contents.append(this->sector(dataTrack, dataSector, path));
        }
        track = uchar(list[1]);
        sector = uchar(list[2]);
    }
    return memoryFile(contents);
}

bool Dos33Image::holdsDisk(ImageBytes &image)
{
    QByteArray vtoc;
    return vtocAt(image, false, vtoc);
}

QByteArray Dos33Image::sector(int track, int sector, const QString &what)
{
    QByteArray bytes(sectorBytes, '\0');
    if (!m_image->read(offsetOf(m_prodosOrder, track, sector), bytes.data(), sectorBytes)) {
        throw MediumError(QStringLiteral("Cannot read %1 of %2 in %3.").arg(sectorName(track, sector), what, m_name));
    }
    return bytes;
}

QList<Dos33Image::File> Dos33Image::readCatalog()
{
    QList<File> files;
    QHash<QString, int> seen;
    std::vector<bool> visited(std::size_t(tracks * sectorsPerTrack), false);
    for (int track = uchar(m_vtoc[1]), sector = uchar(m_vtoc[2]); track != 0;) {
        if (!validSector(track, sector)) {
            throw MediumError(QStringLiteral("The catalog of %1 is damaged: %2 lies outside the disk.")
                                  .arg(m_name, sectorName(track, sector)));
        }
        if (visited[std::size_t(track * sectorsPerTrack + sector)]) {
            throw MediumError(QStringLiteral("The catalog of %1 is damaged: its chain of sectors returns to %2.")
                                  .arg(m_name, sectorName(track, sector)));
        }
        visited[std::size_t(track * sectorsPerTrack + sector)] = true;
        const QByteArray bytes = this->sector(track, sector, QStringLiteral("the catalog"));
        for (qsizetype at = 0x0B; at + entryBytes <= sectorBytes; at += entryBytes) {
            const QByteArrayView raw = QByteArrayView(bytes).sliced(at, entryBytes);
            const auto first = uchar(raw[0]);
            if (first == 0 || first == 0xFF) {
                continue; // never used, or deleted
            }
            QString name;
            for (const char byte : raw.sliced(3, 30)) {
                name.append(QChar(uchar(byte) & 0x7F));
            }
            name = name.trimmed();
            // A name met again takes "~2" and so on, as the Commodore reader does.
            const int copies = ++seen[name];
            const QString unique = copies > 1 ? name + u'~' + QString::number(copies) : name;
            File file;
            file.entry.name = unique;
            file.entry.size = qint64(qFromLittleEndian<quint16>(raw.data() + 0x21)) * sectorBytes;
            file.track = first;
            file.sector = uchar(raw[1]);
            files.append(file);
        }
        track = uchar(bytes[1]);
        sector = uchar(bytes[2]);
    }
    return files;
}

std::optional<OpenedMedium> openDos33Image(const QString &file)
{
    if (!takesImage(file, {QStringLiteral("do")}, Dos33Image::holdsDisk)) {
        return std::nullopt;
    }
    auto image = std::make_unique<Dos33Image>(file);
    const qint64 freeBytes = qint64(image->freeSectors()) * sectorBytes;
    return OpenedMedium{std::move(image), freeBytes, 0, QStringLiteral("Apple DOS 3.3"), QStringLiteral("140 KB")};
}
