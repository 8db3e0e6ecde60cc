#include "logging/logzipentries.h"

#include "archives/zipdir.h"
#include "catalog/archiveentries.h"
#include "catalog/catalogtransaction.h"
#include "catalog/files.h"
#include "logging/loggingprogress.h"
#include "logging/watchedmedium.h"
#include "platform/drives.h"
#include "platform/messagebox.h"

#include <QHash>

namespace {

// Applied to the whole entry path before its folders are taken off, so a recorded name may be
// shorter but has no more characters than this.
constexpr qsizetype shortNameLength = 13;

// The reader's failures the user is told about; any other leaves the archive without entries. A
// ZIP's texts are those the program always showed; another format's name it, and a damaged one
// the archive too.
QString failureText(const ZipDir &reader, ZipDir::Result result, const QString &archivePath)
{
    const bool zip = reader.format() == ArchiveFormat::Zip;
    const QString format = archiveFormatName(reader.format());
    switch (result) {
    case ZipDir::Unreadable:
        return QStringLiteral("Could not read %1: %2").arg(archivePath, reader.failure());
    case ZipDir::FileNotFound:
        return QStringLiteral("File not found!");
    case ZipDir::NotAZipFile:
        return zip ? QStringLiteral("Not a ZIP file!")
                   : QStringLiteral("Not %1 %2 archive!").arg(archiveArticle(reader.format()), format);
    case ZipDir::Corrupt:
        return zip ? QStringLiteral("ZIP file corrupt!")
                   : QStringLiteral("%1: %2 archive corrupt!").arg(archivePath, format);
    case ZipDir::Encrypted:
        return QStringLiteral("%1 archive encrypted: its entries cannot be listed without its password!").arg(format);
    case ZipDir::DriveNotReady:
        return QStringLiteral("Drive not ready!");
    case ZipDir::Read:
    case ZipDir::SpannedPart:
        break;
    }
    return {};
}

// Tells the user why the archive's entries are not logged, when the reader says so; returns
// whether there are entries to log.
bool readableEntries(const ZipDir &reader, ZipDir::Result result, const QString &archivePath, MessageBox &messages)
{
    // Tested before failureText, which gives an empty text for a spanned part; the user would
    // otherwise not be told why its entries are missing.
    if (result == ZipDir::SpannedPart) {
        messages.show(QStringLiteral("%1 is part %2 of a spanned archive; its entries are listed on its last diskette.")
                          .arg(archivePath)
                          .arg(reader.spannedPart()),
                      MessageBox::Information, QStringLiteral("Spanned archive"));
        return false;
    }
    if (const QString failure = failureText(reader, result, archivePath); !failure.isEmpty()) {
        messages.show(failure, MessageBox::Exclamation, QStringLiteral("Error"));
        return false;
    }
    // An archive without entries ends here with no message, so rows recorded for it earlier are
    // not swept.
    return !reader.entries().isEmpty();
}

// Builds the row of one entry with ItemID left unset; recordEntries fills it from the insert or
// from the row being replaced.
ZipEntryRecord recordOf(const ZipDirEntry &entry, qint64 fileId)
{
    ZipEntryRecord record;
    record.FileID = fileId;
    record.ItemFileName = shortZipName(entry.name);
    record.ItemDate = entry.date();
    record.ItemTime = entry.time();
    record.ItemCompressed = entry.compressedSize;
    record.ItemUncompressed = entry.uncompressedSize;
    // A method name supplied by the reader wins; the number is translated only when there is none.
    record.ItemMethod = entry.methodName.isEmpty() ? zipMethodName(entry.method) : entry.methodName;
    record.ItemCRC = entry.crc;
    return record;
}

} // namespace

QString shortZipName(const QString &entryName)
{
    // Characters, not UTF-16 units: a name outside the Basic Multilingual Plane is not cut in half.
    qsizetype start = entryName.size();
    for (qsizetype taken = 0; taken < shortNameLength && start > 0; ++taken) {
        --start;
        // Steps over the second half only when both halves of a pair are there; a lone surrogate
        // counts as one character.
        if (start > 0 && entryName.at(start).isLowSurrogate() && entryName.at(start - 1).isHighSurrogate()) {
            --start;
        }
    }
    // Tools of MS-DOS (and names in the Unicode path field) separate folders with backslashes.
    qsizetype from = start;
    // Going backwards, the first separator met is the last one of the name. "GAMES/DOOM.WAD" has
    // 14 characters, so start is 1; the slash at 5 sets from to 6 and the result is "doom.wad".
    // Without a separator at or after start, from stays at start and all the characters taken are
    // kept.
    for (qsizetype at = entryName.size() - 1; at >= start; --at) {
        if (entryName.at(at) == QLatin1Char('/') || entryName.at(at) == QLatin1Char('\\')) {
            from = at + 1;
            break;
        }
    }
    return entryName.mid(from).toLower();
}

QString zipMethodName(int method)
{
    switch (method) {
    case 0:
        return QStringLiteral("None");
    case 1:
        return QStringLiteral("Shrunk");
    // The ZIP format numbers the four compression factors of this method separately; they share
    // one name here.
    case 2:
    case 3:
    case 4:
    case 5:
        return QStringLiteral("Reduced");
    case 6:
        return QStringLiteral("Imploded");
    case 7:
        return QStringLiteral("Tokenized");
    case 8:
        return QStringLiteral("Deflated");
    default:
        return QStringLiteral("Unknown");
    }
}

namespace {

// Brings the archive's rows up to date with the entries read and flags its Files row.
void recordEntries(ZipEntryRows &rows, ZipInfoFlags &flags, const QList<ZipDirEntry> &entries, qint64 fileId,
                   LoggingProgress *progress, ArchiveRow archiveRow = ArchiveRow::Recorded)
{
    const bool recordedBefore = archiveRow == ArchiveRow::Recorded;
    // The archive's rows by name, letter case ignored; an entry added here is found by a later
    // entry of the same short name, which then updates it.
    QHash<QString, ZipEntryRecord> recorded;
    if (recordedBefore) {
        rows.markNotFound(fileId);
        for (const ZipEntryRecord &row : rows.ofArchive(fileId)) {
            const QString key = row.ItemFileName.toCaseFolded();
            if (!recorded.contains(key)) { // the first row of a name is the one found
                recorded.insert(key, row);
            }
        }
    }
    // The entries new to the archive are added together at the end; a later entry of the same
    // name updates the one waiting here as it would its row.
    QList<ZipEntryRecord> added;
    QHash<QString, qsizetype> addedAt;
    for (const ZipDirEntry &entry : entries) {
        if (progress) {
            progress->entryRead();
        }
        ZipEntryRecord fresh = recordOf(entry, fileId);
        const QString key = fresh.ItemFileName.toCaseFolded();
        const auto row = recorded.find(key);
        const auto waiting = addedAt.constFind(key);
        if (waiting != addedAt.cend()) {
            ZipEntryRecord &first = added[*waiting];
            if (first.ItemDate != fresh.ItemDate || first.ItemUncompressed != fresh.ItemUncompressed ||
                first.ItemCRC != fresh.ItemCRC) {
                fresh.ItemFileName = first.ItemFileName; // a rewrite keeps the row's name
                first = fresh;
            }
        } else if (row == recorded.end()) {
            addedAt.insert(key, added.size());
            added.append(fresh);
        } else if (row->ItemDate == fresh.ItemDate && row->ItemUncompressed == fresh.ItemUncompressed &&
                   row->ItemCRC == fresh.ItemCRC) {
            rows.markFound(row->ItemID);
        } else {
            fresh.ItemID = row->ItemID;
            rows.rewrite(fresh);
            *row = fresh;
        }
    }
    rows.insert(added);
    if (recordedBefore) {
        rows.sweep(fileId);
    }
    flags.setLogged(fileId);
}

} // namespace

bool LogZipEntries(Catalog &catalog, Drives &drives, MessageBox &messages, const QString &folderPath,
                   const QString &fileName, qint64 fileId, LoggingProgress *progress)
{
    ZipDir reader;
    const QString archivePath = folderPath + fileName;
    if (progress) {
        progress->archiveBegun(archivePath);
    }
    std::optional<WatchedDrives> watched;
    if (progress) {
        watched.emplace(drives, *progress);
    }
    const ZipDir::Result result = reader.setArchiveFileName(watched ? *watched : drives, folderPath, fileName);
    if (progress) {
        progress->checkCancelled(); // a read the cancel made fail is no failure of the archive
    }
    if (!readableEntries(reader, result, archivePath, messages)) {
        return false;
    }
    CatalogTransaction transaction(catalog);
    ZipEntryRows rows(catalog);
    ZipInfoFlags flags(catalog);
    recordEntries(rows, flags, reader.entries(), fileId, progress);
    rows.flush();
    flags.flush();
    transaction.commit();
    return true;
}

// Defined here so that the header can do with a forward declaration and need not include the
// catalog's row classes.
struct WalkZipLogger::Statements
{
    explicit Statements(Catalog &catalog)
        : rows(catalog)
        , flags(catalog)
    {}
    ZipEntryRows rows;
    ZipInfoFlags flags;
};

// Holds references only: the catalog, the message boxes and the progress must outlive the logger.
WalkZipLogger::WalkZipLogger(Catalog &catalog, MessageBox &messages, LoggingProgress &progress)
    : m_catalog(catalog)
    , m_messages(messages)
    , m_progress(progress)
{}

// Defaulted here and not in the header, because the unique_ptr can delete Statements only where
// that type is complete.
WalkZipLogger::~WalkZipLogger() = default;

bool WalkZipLogger::log(Medium &medium, const QString &folderPath, const QString &fileName, qint64 fileId,
                        ArchiveRow archiveRow)
{
    const QString archivePath = folderPath + fileName;
    m_progress.archiveBegun(archivePath);
    ZipDir reader;
    const std::optional<DrivePath> where = splitDrivePath(folderPath, fileName);
    const ZipDir::Result result = where ? reader.readListed(medium, where->path) : ZipDir::FileNotFound;
    m_progress.checkCancelled();
    if (!readableEntries(reader, result, archivePath, m_messages)) {
        return false;
    }
    if (!m_statements) {
        m_statements = std::make_unique<Statements>(m_catalog);
    }
    recordEntries(m_statements->rows, m_statements->flags, reader.entries(), fileId, &m_progress, archiveRow);
    return true;
}

void WalkZipLogger::finish()
{
    if (m_statements) {
        m_statements->rows.flush();
        m_statements->flags.flush();
    }
}
