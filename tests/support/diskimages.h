#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Diskette images built with mtools, and mdir's view of them as the oracle.
namespace DiskImages {

// Runs an mtools program on the image: mtools("mcopy", image, {"-m", "local.txt", "::A.TXT"})
// runs "mcopy -i image -m local.txt ::A.TXT". False (with a warning holding its output) when it
// fails.
bool mtools(const QString &program, const QString &image, const QStringList &arguments);

// Runs {program, arguments...} on the image for each command, then exports it as a fuzz seed;
// false at the first command that fails.
bool buildImage(const QString &image, const QList<QStringList> &commands);

// What mdir shows of one entry: the 8.3 name in upper case, the size, and the time to the minute.
struct MdirEntry
{
    QString name;
    qint64 size = 0;
    bool folder = false;
    QDateTime modified;

    friend bool operator==(const MdirEntry &, const MdirEntry &) = default;
};

// mdir's listing of the folder ("" the root, "GAMES/SUB"), without "." and "..", sorted by name;
// `all` adds the hidden and system entries (mdir -a).
QList<MdirEntry> mdir(const QString &image, const QString &folder, bool all);
// The free bytes mdir reports.
qint64 mdirBytesFree(const QString &image);

// Where the parts of a 1.44 MB diskette made by mformat lie, for patching.
constexpr qsizetype fatOffset = 512;
constexpr qsizetype rootOffset = 19 * 512;
constexpr qsizetype dataOffset = 33 * 512;
constexpr qsizetype clusterOffset(int cluster)
{
    return dataOffset + (cluster - 2) * 512;
}

// The offset of the entry with this stored 8.3 name ("GAMES      ") in the folder at `folder`
// (the root's first 14 sectors, or a folder's first cluster and what follows).
qsizetype entryOffset(const QByteArray &image, qsizetype folder, QByteArrayView storedName);
// The first cluster an entry names, and changing it.
quint16 firstCluster(const QByteArray &image, qsizetype entry);
void setFirstCluster(QByteArray &image, qsizetype entry, quint16 cluster);
// Sets the FAT12 entry of the cluster (the next cluster of its chain) in both copies of the FAT.
void setFat12(QByteArray &image, int cluster, quint16 value);

// Reads and writes whole image files, for patching.
QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

// When VOLDEX_FUZZ_SEEDS names a folder, copies the image there as a seed for the reader's fuzz
// target: its first 4 MB without their zero tail (the reader takes images cut short after their
// last cluster).
void exportFuzzSeed(const QString &image);

} // namespace DiskImages
