/*
 * Builds and inspects FAT disk images for tests, partly through the mtools programs and partly by
 * editing raw bytes. Commands go through run(), whose output mdir() and mdirBytesFree() parse,
 * while buildImage() needs only success or failure. The byte functions work on an image already in
 * memory: entryOffset() finds a folder entry, and its result is the position that firstCluster()
 * and setFirstCluster() expect. Finished images can also be saved as fuzzing seeds.
 */
#include "support/diskimages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>

namespace DiskImages {

namespace {

// Runs the program with the image; its standard output, or nothing when it failed.
std::optional<QString> run(const QString &program, const QString &image, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MTOOLSRC"), QStringLiteral("/dev/null")); // no user settings
    // Lets mtools work on images that its own sanity checks would turn down.
    environment.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(program, QStringList{QStringLiteral("-i"), image} + arguments);
    process.closeWriteChannel(); // a question on standard input reads end of file instead of waiting
    // A program that cannot be started and one still running after 60 seconds both count as
    // failed. The exit code means something only after a normal exit, so that is tested first.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ') << "failed:" << process.readAllStandardError()
                             << process.errorString();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

bool mtools(const QString &program, const QString &image, const QStringList &arguments)
{
    // Success without output is an empty string, which still has a value; only a failed run gives
    // false.
    return run(program, image, arguments).has_value();
}

bool buildImage(const QString &image, const QList<QStringList> &commands)
{
    // Each command is the program followed by its arguments, so it must not be empty. The first
    // failure stops the build, and no seed is saved from a half-made image.
    for (const QStringList &command : commands) {
        if (!mtools(command.first(), image, command.sliced(1))) {
            return false;
        }
    }
    exportFuzzSeed(image);
    return true;
}

// Lines of an mdir listing look like
//   "README   TXT      1234 2021-07-14  15:30  Long name.txt"
//   "GAMES        <DIR>     2021-07-14  15:30 "
// with the name in columns 0 to 7 and the extension in 9 to 11.
QList<MdirEntry> mdir(const QString &image, const QString &folder, bool all)
{
    QStringList arguments;
    if (all) {
        arguments << QStringLiteral("-a");
    }
    arguments << QStringLiteral("::/") + folder;
    QList<MdirEntry> entries;
    // A failed run ends as an empty list, just like an empty folder; only the logged warning tells
    // them apart.
    const std::optional<QString> output = run(QStringLiteral("mdir"), image, arguments);
    for (const QString &line : output.value_or(QString()).split(u'\n')) {
        // The length test comes first and keeps the column reads below within the line.
        if (line.size() < 13 || line[0] == u' ' || line.startsWith(QLatin1String("Directory for"))) {
            continue;
        }
        // The README line above splits into "1234", "2021-07-14", "15:30", "Long" and "name.txt";
        // only the first three are used, so spaces in a long name do no harm.
        const QStringList fields = line.sliced(12).split(u' ', Qt::SkipEmptyParts);
        const QString base = line.first(8).trimmed().toUpper();
        const QString extension = line.sliced(9, 3).trimmed().toUpper();
        if (fields.size() < 3 || base == u'.' || base == QLatin1String("..")) {
            continue;
        }
        MdirEntry entry;
        entry.name = extension.isEmpty() ? base : base + u'.' + extension;
        entry.folder = fields[0] == QLatin1String("<DIR>");
        entry.size = entry.folder ? 0 : fields[0].toLongLong();
        entry.modified = QDateTime(QDate::fromString(fields[1], QStringLiteral("yyyy-MM-dd")),
                                   QTime::fromString(fields[2], QStringLiteral("H:mm")));
        entries.append(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const MdirEntry &a, const MdirEntry &b) { return a.name < b.name; });
    return entries;
}

qint64 mdirBytesFree(const QString &image)
{
    static const QRegularExpression free(QStringLiteral("([0-9 ]+) bytes free"));
    // The digits may come in groups: "1 457 664 bytes free" gives 1457664. A full disk gives 0,
    // while -1 means a failed run or no such line.
    const QRegularExpressionMatch match = free.match(run(QStringLiteral("mdir"), image, {}).value_or(QString()));
    return match.hasMatch() ? match.captured(1).remove(u' ').toLongLong() : -1;
}

qsizetype entryOffset(const QByteArray &image, qsizetype folder, QByteArrayView storedName)
{
    // Covers 14 sectors of 512 bytes, or 224 entries of 32 bytes, and the image must reach that
    // far. The stored name is 11 bytes, padded and without a dot: "README  TXT".
    for (qsizetype at = folder; at < folder + 14 * 512; at += 32) {
        if (QByteArrayView(image).sliced(at, 11) == storedName) {
            return at;
        }
    }
    qFatal("no entry %s", storedName.data());
}

quint16 firstCluster(const QByteArray &image, qsizetype entry)
{
    // An entry keeps the low 16 bits of its first cluster at byte 26, lowest byte first.
    return qFromLittleEndian<quint16>(image.constData() + entry + 26);
}

void setFirstCluster(QByteArray &image, qsizetype entry, quint16 cluster)
{
    qToLittleEndian<quint16>(cluster, image.data() + entry + 26);
}

void setFat12(QByteArray &image, int cluster, quint16 value)
{
    // Both copies of the FAT, so that the damage does not depend on which one a reader takes.
    for (const qsizetype fat : {fatOffset, fatOffset + 9 * 512}) {
        // Two 12-bit entries share three bytes, so entry n starts at byte n * 3 / 2: cluster 2 at
        // byte 3, cluster 3 at byte 4.
        char *pair = image.data() + fat + cluster + cluster / 2;
        const quint16 old = qFromLittleEndian<quint16>(pair);
        // An even cluster owns the low 12 bits and an odd one the high 12; the other 4 bits belong
        // to the neighbour and are kept. The value must fit in 12 bits, or an even cluster would
        // spill into them.
        qToLittleEndian<quint16>(cluster % 2 == 0 ? (old & 0xF000) | value : (old & 0x000F) | (value << 4), pair);
    }
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qWarning() << "cannot write" << path << file.errorString();
    }
}

void exportFuzzSeed(const QString &image)
{
    const QString seeds = qEnvironmentVariable("VOLDEX_FUZZ_SEEDS");
    if (seeds.isEmpty()) {
        return;
    }
    // The start of a large image holds all the reader's structures that the tests fill.
    QFile file(image);
    QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(4 << 20) : QByteArray();
    // Counts the bytes up to the last one that is not zero; an image of zeros gives 0.
    const qsizetype lastUsed =
        bytes.size() - (std::find_if(bytes.crbegin(), bytes.crend(), [](char c) { return c != 0; }) - bytes.crbegin());
    // With 5001 bytes used, this rounds up to 8192. The minimum stops it from passing the end of a
    // shorter image.
    bytes.truncate(std::min(bytes.size(), (lastUsed + 4095) / 4096 * 4096)); // whole clusters
    QDir().mkpath(seeds);
    static int count = 0;
    // The counter keeps images with the same file name apart within one run: "1-a.img", "2-a.img".
    writeFile(QDir(seeds).filePath(QStringLiteral("%1-%2").arg(++count).arg(QFileInfo(image).fileName())), bytes);
}

} // namespace DiskImages
