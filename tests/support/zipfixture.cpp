/*
 * Lays out ZIP archives field by field and writes files for the tests. Archive bytes start in
 * localPart, which writes headers and data and notes where each header begins; the caller shifts
 * those offsets and hands them to directoryPart. Local and central headers both draw on
 * commonFields and extraOf, so their claims agree. The file writers end the test run with qFatal
 * when they fail, while shellIn returns nothing.
 */
#include "support/zipfixture.h"

#include "support/fuzzseeds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <cerrno>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Numbers go in low byte first on any host: u16 of 0x1234 appends 34 12. The value is swapped
// before append copies its memory, and its type decides the width.
class Bytes
{
public:
    void u16(quint16 value) { append(qToLittleEndian(value)); }
    void u32(quint32 value) { append(qToLittleEndian(value)); }
    void raw(const QByteArray &bytes) { m_bytes += bytes; }
    qint64 size() const { return m_bytes.size(); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    template <typename Value>
    void append(Value value)
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
    }

    QByteArray m_bytes;
};

// In a 32-bit size field this value means that the real size is in the ZIP64 field.
constexpr quint32 saturated32 = 0xFFFFFFFF;

// A claimed size wins even when it is 0; only an unset one falls back to the length of the data.
quint64 compressedOf(const CraftedEntry &entry)
{
    return entry.compressedSize.value_or(quint64(entry.data.size()));
}

quint64 uncompressedOf(const CraftedEntry &entry)
{
    return entry.uncompressedSize.value_or(quint64(entry.data.size()));
}

// The ZIP64 field of the sizes a 32-bit field cannot hold, then the entry's own extra fields.
QByteArray extraOf(const CraftedEntry &entry)
{
    Bytes zip64;
    // The uncompressed size must come first, and a size that fits its 32-bit field is left out. A
    // claimed uncompressed size of 0x100000005 beside a small compressed one gives eight bytes, 05
    // 00 00 00 01 00 00 00.
    for (const quint64 size : {uncompressedOf(entry), compressedOf(entry)}) {
        if (size >= saturated32) {
            zip64.u32(quint32(size));
            zip64.u32(quint32(size >> 32));
        }
    }
    return (zip64.size() ? extraField(0x0001, zip64.bytes()) : QByteArray()) + entry.extra;
}

// The fields a local and a central header share, from "version needed" to the extra length.
void commonFields(Bytes &out, const CraftedEntry &entry)
{
    out.u16(20);
    out.u16(entry.flags);
    out.u16(entry.method);
    out.u16(entry.time);
    out.u16(entry.date);
    out.u32(entry.crc);
    // The cap matches the test in extraOf, so a field reads 0xFFFFFFFF exactly when the ZIP64
    // field holds its size.
    out.u32(quint32(qMin<quint64>(compressedOf(entry), saturated32)));
    out.u32(quint32(qMin<quint64>(uncompressedOf(entry), saturated32)));
    out.u16(quint16(entry.name.size()));
    out.u16(quint16(extraOf(entry).size()));
}

// The local headers with the data, the offset of each header from the first.
QByteArray localPart(const QList<CraftedEntry> &entries, QList<quint32> &offsets)
{
    Bytes out;
    for (const CraftedEntry &entry : entries) {
        // Taken before the signature is written, so it points at the header's first byte: 0 for
        // the first entry.
        offsets.append(quint32(out.size()));
        out.u32(0x04034b50);
        commonFields(out, entry);
        out.raw(entry.name);
        out.raw(extraOf(entry));
        // The data goes in whole, even when the entry claims another size for it.
        out.raw(entry.data);
    }
    return out.bytes();
}

// The central directory, its offset from the archive's start and the end record.
QByteArray directoryPart(const QList<CraftedEntry> &entries, const QList<quint32> &offsets, quint32 directoryStart,
                         quint16 disk)
{
    Bytes out;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        out.u32(0x02014b50);
        out.u16(20); // made by
        commonFields(out, entries.at(i));
        out.u16(0); // comment length
        // Local headers are on the first diskette, also in a spanned set whose end record says
        // disk 1.
        out.u16(0); // disk number
        out.u16(0); // internal attributes
        out.u32(0); // external attributes
        out.u32(offsets.at(i));
        out.raw(entries.at(i).name);
        out.raw(extraOf(entries.at(i)));
    }
    // Measured before the end record is added, as the size counts the central headers alone.
    const auto directorySize = quint32(out.size());
    out.u32(0x06054b50);
    // The diskette of this record, then the one the directory starts on; below, the entries on
    // this diskette, then in all.
    out.u16(disk);
    out.u16(disk);
    out.u16(quint16(entries.size()));
    out.u16(quint16(entries.size()));
    out.u32(directorySize);
    out.u32(directoryStart);
    out.u16(0);
    return out.bytes();
}

} // namespace

QByteArray extraField(quint16 id, const QByteArray &data)
{
    Bytes out;
    out.u16(id);
    out.u16(quint16(data.size()));
    out.raw(data);
    return out.bytes();
}

QByteArray aesField()
{
    // The literal is split because a hex escape takes in every hex digit after it, and A and E are
    // hex digits. The length is given because the bytes hold zeros.
    return extraField(0x9901, QByteArray("\x02\x00"
                                         "AE"
                                         "\x03\x08\x00",
                                         7));
}

// The field carries the CRC-32 of the stored name, by which a reader can tell that the UTF-8 name
// still belongs to it.
QByteArray unicodePathField(const QByteArray &storedName, const QByteArray &utf8Name)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : storedName) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied only for a set bit.
            crc = (crc >> 1) ^ (0xEDB88320 & (0U - (crc & 1)));
        }
    }
    crc = qToLittleEndian(~crc);
    return extraField(0x7075, '\x01' + QByteArray(reinterpret_cast<const char *>(&crc), 4) + utf8Name);
}

QByteArray craftZip(const QList<CraftedEntry> &entries, const ZipLayout &layout)
{
    QList<quint32> offsets;
    const QByteArray local = localPart(entries, offsets);
    // With a prefix of 100 bytes and offsets from the file's start, the first header is at 100;
    // otherwise it stays at 0 although the prefix is still written.
    const auto shift = quint32(layout.offsetsFromFileStart ? layout.prefix.size() : 0);
    for (quint32 &offset : offsets) {
        offset += shift;
    }
    return layout.prefix + local + directoryPart(entries, offsets, quint32(local.size()) + shift, layout.disk);
}

QList<QByteArray> craftSpannedZip(const QList<CraftedEntry> &entries)
{
    QList<quint32> offsets;
    const QByteArray local = QByteArray("PK\x07\x08", 4) + localPart(entries, offsets);
    for (quint32 &offset : offsets) {
        offset += 4; // the spanning mark counts
    }
    // The directory opens the second file, so it starts at 0, on diskette 1 counted from 0.
    return {local, directoryPart(entries, offsets, 0, 1)};
}

void writeMediumFile(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    // Buffered bytes written at close would move the time again.
    file.flush();
    if (modified.isValid()) {
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    if (path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        writeFuzzSeed(bytes, QFileInfo(path).fileName());
    }
}

void writeNativeFile(const QByteArray &path, const QByteArray &bytes, const QDateTime &modified)
{
    // For "/t/a/b.txt" this makes "/t", then "/t/a". The search starts at 1 so that the leading
    // slash does not give an empty name, and a folder already there is no failure.
    for (qsizetype end = path.indexOf('/', 1); end > 0; end = path.indexOf('/', end + 1)) {
        if (mkdir(path.first(end).constData(), 0777) != 0 && errno != EEXIST) {
            qFatal("cannot make the folder of %s", path.constData());
        }
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (written && modified.isValid()) {
        // The access time is left alone, and the write time is set in whole seconds.
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(modified.toSecsSinceEpoch()), 0}};
        written = futimens(fd, times) == 0;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (!written) {
        qFatal("cannot write %s", path.constData());
    }
}

void removeNativeContents(const QString &folder)
{
    const auto removeEntry = [](const char *path, const struct stat *, int, FTW *where) {
        // Level 0 is the folder itself, which stays. A failed removal returns non-zero, which
        // stops the walk and reaches the check below.
        return where->level == 0 ? 0 : ::remove(path);
    };
    // FTW_DEPTH visits a folder after its contents, so it is empty when removed; FTW_PHYS removes
    // a symbolic link itself instead of following it.
    if (nftw(QFile::encodeName(folder).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) != 0) {
        qFatal("cannot empty %s", qPrintable(folder));
    }
}

// The row "by name" of a function sorts gives "sorts-by_name"; without a data row the function's
// name stands alone.
QString testCaseName()
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *row = QTest::currentDataTag()) {
        name += QLatin1Char('-') + QString::fromLatin1(row);
    }
    return name.replace(QLatin1Char(' '), QLatin1Char('_'));
}

std::optional<QString> shellIn(const QString &folder, const QString &command)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(command), process.readAllStandardError().constData());
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // Each byte is the low eight bits of one generator call, so a shorter array is the start of a
    // longer one from the same seed.
    for (char &byte : bytes) {
        byte = char(random.generate());
    }
    return bytes;
}
