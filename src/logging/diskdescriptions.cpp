#include "logging/diskdescriptions.h"

#include "archives/archivenames.h"
#include "archives/archivereaders.h"
#include "catalog/disks.h"
#include "catalog/files.h"
#include "platform/cp437.h"
#include "platform/drives.h"
#include "platform/medium.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

bool isBlank(char byte)
{
    return byte == ' ' || byte == '\t';
}

// The lines of a DOS text file: split at CR LF, LF or a CR alone, the end-of-file mark (0x1A) and
// what follows it left out. A NUL ends its line's text, as it ends the string a DOS program reads
// the line into: what follows it there is not text (a file padded with zeros), but the next line
// is read.
QList<QByteArrayView> dosLines(QByteArrayView bytes)
{
    if (const qsizetype end = bytes.indexOf('\x1A'); end >= 0) {
        bytes = bytes.first(end);
    }
    QList<QByteArrayView> lines;
    while (!bytes.isEmpty()) {
        const qsizetype end =
            std::find_if(bytes.cbegin(), bytes.cend(), [](char byte) { return byte == '\r' || byte == '\n'; }) -
            bytes.cbegin();
        QByteArrayView line = bytes.first(end);
        const bool crLf = end + 1 < bytes.size() && bytes.at(end) == '\r' && bytes.at(end + 1) == '\n';
        bytes = bytes.sliced(qMin(bytes.size(), end + (crLf ? 2 : 1)));
        if (const qsizetype nul = line.indexOf('\0'); nul >= 0) {
            line = line.first(nul);
        }
        lines.append(line);
    }
    return lines;
}

QByteArrayView withoutTrailingBlanks(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && isBlank(bytes.back())) {
        bytes.chop(1);
    }
    return bytes;
}

// One line of a DESCRIPT.ION: the name and the description, as bytes; nothing for a line that
// names no file (empty, or a quote that does not close).
std::optional<std::pair<QByteArrayView, QByteArrayView>> descriptionLine(QByteArrayView line)
{
    // Cut before anything else is parsed, so that a quote or blank in the other tools' data cannot
    // be taken for part of the line.
    if (const qsizetype extended = line.indexOf('\x04'); extended >= 0) {
        line = line.first(extended);
    }
    QByteArrayView name;
    qsizetype rest = 0;
    if (line.startsWith('"')) {
        // The search starts after the opening quote. For "A B.TXT" in quotes the closing one is at
        // 8, so the name is the 7 bytes from 1 and the rest begins at 9.
        const qsizetype close = line.indexOf('"', 1);
        if (close < 0) {
            return std::nullopt;
        }
        name = line.sliced(1, close - 1);
        rest = close + 1;
    } else {
        // Without a blank the whole line is the name and the description is empty. A line that
        // begins with a blank has an empty name and is refused below.
        const auto blank = std::find_if(line.cbegin(), line.cend(), isBlank);
        rest = blank - line.cbegin();
        name = line.first(rest);
    }
    while (rest < line.size() && isBlank(line.at(rest))) {
        ++rest;
    }
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return std::pair{name, withoutTrailingBlanks(line.sliced(rest))};
}

} // namespace

QString dosText(QByteArrayView bytes)
{
    // Stateless makes a multi-byte sequence cut off at the end count as an error, instead of being
    // kept for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens in this conversion to QString, so hasError() means something only after
    // it.
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    // Code page 437 shows a tab as a glyph; in a description it is a blank as it was typed.
    QStringList parts;
    for (QByteArrayView part : QByteArray::fromRawData(bytes.data(), bytes.size()).split('\t')) {
        parts.append(decodeCp437(part));
    }
    return parts.join(QLatin1Char('\t'));
}

FolderDescriptions::FolderDescriptions(QByteArrayView bytes)
{
    for (const QByteArrayView line : dosLines(bytes)) {
        const auto parsed = descriptionLine(line);
        // Empty descriptions are passed over before the check for a repeated name, so a bare name
        // does not block a later line that describes it.
        if (!parsed || parsed->second.isEmpty()) {
            continue;
        }
        // of() folds the name it is asked for in the same way; both must change together.
        const QString key = dosText(parsed->first).toCaseFolded();
        if (!m_texts.contains(key)) { // a name described twice keeps its first line
            m_texts.insert(key, dosText(parsed->second));
        }
    }
}

QString FolderDescriptions::of(const QString &fileName) const
{
    // Most folders have no DESCRIPT.ION: their files' names need no folding.
    return m_texts.isEmpty() ? QString() : m_texts.value(fileName.toCaseFolded());
}

QString dizText(QByteArrayView bytes)
{
    QStringList lines;
    for (const QByteArrayView line : dosLines(bytes)) {
        // Blanks go first, so that a line of spaces counts as empty in the trimming below.
        lines.append(dosText(withoutTrailingBlanks(line)));
    }
    // Empty lines go at both ends only: "", "A", "", "B", "" becomes "A", "", "B".
    while (!lines.isEmpty() && lines.constLast().isEmpty()) {
        lines.removeLast();
    }
    while (!lines.isEmpty() && lines.constFirst().isEmpty()) {
        lines.removeFirst();
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QByteArray> readSideFile(Medium &medium, const QString &filePath, const QString &name,
                                       const QList<MediumEntry> &files, qint64 limit)
{
    // The two usual spellings are tried even when the folder's list lacks them. The list then adds
    // other spellings, such as "Descript.ion", each once, as contains() compares by case.
    QStringList candidates{name, name.toLower()};
    for (const MediumEntry &file : files) {
        if (file.name.compare(name, Qt::CaseInsensitive) == 0 && !candidates.contains(file.name)) {
            candidates.append(file.name);
        }
    }
    for (const QString &candidate : candidates) {
        const std::optional<DrivePath> where = splitDrivePath(filePath, candidate);
        if (!where) {
            return std::nullopt;
        }
        try {
            const std::unique_ptr<QIODevice> device = medium.open(where->path);
            // A longer file is cut at the limit without an error.
            QByteArray bytes = device->read(limit);
            return bytes;
        } catch (const MediumError &) {
            continue; // not there in this case
        }
    }
    return std::nullopt;
}

std::optional<QString> archiveDizText(Medium &medium, const QString &path)
{
    const std::optional<ArchiveFormat> format = archiveFormatOfName(path);
    if (!format) {
        return std::nullopt;
    }
    std::optional<QByteArray> bytes;
    try {
        const std::unique_ptr<QIODevice> device = medium.open(path);
        bytes = readLibarchiveEntry(*device, *format, QLatin1String(fileIdDizName), fileIdDizLimit, fileIdDizSearch);
    } catch (const MediumError &) {
        return std::nullopt;
    }
    if (!bytes) {
        return std::nullopt;
    }
    return dizText(*bytes);
}

DiskDescriptions::DiskDescriptions(Catalog &catalog, Medium &medium, qint64 diskId, bool enabled)
    : m_catalog(catalog)
    , m_medium(medium)
    , m_diskId(diskId)
    , m_enabled(enabled)
{}

void DiskDescriptions::folderBegun(const QString &filePath, const QList<MediumEntry> &files)
{
    m_filePath = filePath;
    m_descriptions = FolderDescriptions();
    m_comments.clear();
    if (!m_enabled) {
        return;
    }
    for (const MediumEntry &file : files) {
        if (!file.comment.isEmpty()) {
            m_comments.insert(file.name, file.comment);
        }
    }
    const QString descriptIon = QLatin1String(descriptIonName);
    if (const std::optional<QByteArray> bytes =
            readSideFile(m_medium, filePath, descriptIon, files, descriptIonLimit)) {
        m_descriptions = FolderDescriptions(*bytes);
    }
    // The root's FILE_ID.DIZ tells what the diskette is.
    if (filePath == driveRoot(1) || filePath == driveRoot(2)) {
        const QString diz = QLatin1String(fileIdDizName);
        if (const std::optional<QByteArray> bytes = readSideFile(m_medium, filePath, diz, files, fileIdDizLimit)) {
            if (const QString text = dizText(*bytes); !text.isEmpty()) {
                offerDiskDescription(m_catalog, m_diskId, text);
            }
        }
    }
}

void DiskDescriptions::fileLogged(qint64 fileId, const QString &fileName, bool newRow, bool archive)
{
    if (!m_enabled) {
        return;
    }
    if (const QString text = m_descriptions.of(fileName); !text.isEmpty()) {
        m_offers.append({fileId, text});
        return;
    }
    if (const QString comment = m_comments.value(fileName); !comment.isEmpty()) {
        m_offers.append({fileId, comment});
        return;
    }
    if (!archive || (!newRow && fileHasNote(m_catalog, fileId))) {
        return; // the archive is read only when its text can be taken
    }
    const std::optional<DrivePath> where = splitDrivePath(m_filePath, fileName);
    if (!where) {
        return;
    }
    if (const std::optional<QString> text = archiveDizText(m_medium, where->path); text && !text->isEmpty()) {
        m_offers.append({fileId, *text});
    }
}

void DiskDescriptions::finish()
{
    for (const auto &[fileId, text] : std::as_const(m_offers)) {
        offerFileNote(m_catalog, fileId, text);
    }
    // Emptied so that a second call does not offer the same notes again.
    m_offers.clear();
}
