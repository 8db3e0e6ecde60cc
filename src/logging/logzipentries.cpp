#include "logging/logzipentries.h"

#include "archives/zipdir.h"
#include "catalog/archiveentries.h"
#include "catalog/catalogtransaction.h"
#include "catalog/files.h"
#include "logging/loggingprogress.h"
#include "platform/messagebox.h"

#include <QHash>
#include <QRegularExpression>

namespace {

constexpr qsizetype shortNameLength = 13;

// The reader's failures the user is told about; any other leaves the archive without entries. A
// ZIP's texts are those the program always showed; another format's name it.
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
        return zip ? QStringLiteral("ZIP file corrupt!") : QStringLiteral("%1 archive corrupt!").arg(format);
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

ZipEntryRecord recordOf(const ZipDirEntry &entry, qint64 fileId)
{
    ZipEntryRecord record;
    record.FileID = fileId;
    record.ItemFileName = shortZipName(entry.name);
    record.ItemDate = entry.date();
    record.ItemTime = entry.time();
    record.ItemCompressed = entry.compressedSize;
    record.ItemUncompressed = entry.uncompressedSize;
    record.ItemMethod = entry.methodName.isEmpty() ? zipMethodName(entry.method) : entry.methodName;
    return record;
}

} // namespace

QString shortZipName(const QString &entryName)
{
    // Characters, not UTF-16 units: a name outside the Basic Multilingual Plane is not cut in half.
    const QList<uint> characters = entryName.toUcs4();
    const QList<uint> last = characters.mid(qMax<qsizetype>(0, characters.size() - shortNameLength));
    const QString tail = QString::fromUcs4(reinterpret_cast<const char32_t *>(last.constData()), last.size());
    // Tools of MS-DOS (and names in the Unicode path field) separate folders with backslashes.
    static const QRegularExpression separator(QStringLiteral("[/\\\\]"));
    return tail.toLower().section(separator, -1);
}

QString zipMethodName(int method)
{
    switch (method) {
    case 0:
        return QStringLiteral("None");
    case 1:
        return QStringLiteral("Shrunk");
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

bool LogZipEntries(Catalog &catalog, Drives &drives, MessageBox &messages, const QString &folderPath,
                   const QString &fileName, qint64 fileId, LoggingProgress *progress)
{
    ZipDir reader;
    const QString archivePath = folderPath + fileName;
    if (progress) {
        progress->archiveBegun(archivePath);
    }
    const ZipDir::Result result = reader.setArchiveFileName(drives, folderPath, fileName);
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
    if (reader.entries().isEmpty()) {
        return false;
    }

    CatalogTransaction transaction(catalog);
    ZipEntryRows rows(catalog);
    rows.markNotFound(fileId);
    // The archive's rows by name, letter case ignored; an entry added here is found by a later
    // entry of the same short name, which then updates it.
    QHash<QString, ZipEntryRecord> recorded;
    for (const ZipEntryRecord &row : rows.ofArchive(fileId)) {
        const QString key = row.ItemFileName.toCaseFolded();
        if (!recorded.contains(key)) { // the first row of a name is the one found
            recorded.insert(key, row);
        }
    }
    for (const ZipDirEntry &entry : reader.entries()) {
        if (progress) {
            progress->entryRead();
        }
        ZipEntryRecord fresh = recordOf(entry, fileId);
        const QString key = fresh.ItemFileName.toCaseFolded();
        const auto row = recorded.find(key);
        if (row == recorded.end()) {
            fresh.ItemID = rows.insert(fresh);
            recorded.insert(key, fresh);
        } else if (row->ItemDate == fresh.ItemDate && row->ItemUncompressed == fresh.ItemUncompressed) {
            rows.markFound(row->ItemID);
        } else {
            fresh.ItemID = row->ItemID;
            rows.rewrite(fresh);
            *row = fresh;
        }
    }
    rows.sweep(fileId);
    setZipInfo(catalog, fileId, true);
    transaction.commit();
    return true;
}
