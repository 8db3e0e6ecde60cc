/*
 * Reads Files rows into records and lists, and changes single rows or the rows of one disk. The
 * record queries share one column list and one row reader, and the listings by disk share a query
 * builder; name order is sorted again in memory after the engine's own sort. Time stamps are
 * stored as text in one format, used for writing and parsing alike. An update depends on the order
 * of its steps: the walk's marks are finished first, then rows of unreadable parts are marked
 * kept, then the unmarked rows are deleted.
 */
#include "catalog/files.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/filestatements.h"
#include "catalog/nameorder.h"
#include "catalog/statements.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>

using CatalogStatements::execute;
using CatalogStatements::run;
using CatalogStatements::text;
using namespace FileStatements;

// The formatter is left for what stampDigits() refuses: an invalid stamp, which formats as an
// empty string, or a year outside 1000 to 9999. FileRows::markFound() compares this text with the
// stored one, so a change of format would make unchanged rows look changed.
QString fileTimeStamp(const QDateTime &stamp)
{
    if (const std::optional<StampDigits> digits = stampDigits(stamp)) {
        return QString::fromLatin1(digits->data(), qsizetype(digits->size()));
    }
    return text(stamp.toString(timeStampFormat));
}

namespace {

// The columns readFile() takes, in its order.
const QString fileColumns =
    QStringLiteral("FileID, ID, FileName, FilePath, FileSize, TimeStamp, FoundOnUpdate, ZipInfo, FileDesc, "
                   "BadSectors, FileCRC32, FileMD5, FileSHA1, FileMime, FileMagic");

// Values are taken by position, so a column added to or moved in fileColumns must change here too.
// A TimeStamp text that does not fit the format becomes an invalid QDateTime.
FileRecord readFile(const QSqlQuery &query)
{
    FileRecord file;
    file.FileID = query.value(0).toLongLong();
    file.ID = query.value(1).toLongLong();
    file.FileName = query.value(2).toString();
    file.FilePath = query.value(3).toString();
    file.FileSize = query.value(4).toLongLong();
    file.TimeStamp = QDateTime::fromString(query.value(5).toString(), timeStampFormat);
    file.FoundOnUpdate = query.value(6).toBool();
    file.ZipInfo = query.value(7).toBool();
    file.FileDesc = query.value(8).toString();
    file.BadSectors = query.value(9).toInt();
    file.FileCRC32 = query.value(10).toString();
    file.FileMD5 = query.value(11).toString();
    file.FileSHA1 = query.value(12).toString();
    file.FileMime = query.value(13).toString();
    file.FileMagic = query.value(14).toString();
    return file;
}

QString fileOrderBy(FileOrder order)
{
    // FileID last, so rows that tie keep one order from query to query.
    switch (order) {
    // In SQLite NOCASE folds only the letters A to Z, so this comes near the names' order without
    // always meeting it; files() and fileIds() sort again with sortByName().
    case FileOrder::FileName:
        return QStringLiteral("FileName COLLATE NOCASE, FileID");
    case FileOrder::FileSize:
        return QStringLiteral("FileSize, FileID");
    case FileOrder::Natural:
        break;
    }
    return QStringLiteral("FileID");
}

// The columns of the files of one disk, or of every disk, in the order, run.
QSqlQuery selectFiles(const Catalog &catalog, const QString &columns, std::optional<qint64> diskId, FileOrder order)
{
    // The placeholder and the value bound below depend on the same test and must stay paired. The
    // columns go into the statement as plain text, so they have to come from the code, not from
    // input.
    const QString where = diskId ? QStringLiteral(" WHERE ID = ?") : QString();
    QSqlQuery query =
        CatalogStatements::prepare(catalog, QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Files") +
                                                where + QStringLiteral(" ORDER BY ") + fileOrderBy(order));
    if (diskId) {
        query.addBindValue(*diskId);
    }
    execute(query);
    return query;
}

} // namespace

QList<FileRecord> Catalog::files(std::optional<qint64> diskId, FileOrder order) const
{
    QSqlQuery query = selectFiles(*this, fileColumns, diskId, order);
    QList<FileRecord> result;
    while (query.next()) {
        result.append(readFile(query));
    }
    if (order == FileOrder::FileName) {
        sortByName(
            result, [](const FileRecord &file) { return file.FileName; },
            [](const FileRecord &file) { return file.FileID; });
    }
    return result;
}

QList<qint64> Catalog::fileIds(std::optional<qint64> diskId, FileOrder order) const
{
    // Sorting by name needs the names, so they are fetched along with the FileIDs and dropped
    // afterwards; the other orders are left to the engine and fetch FileIDs alone.
    if (order == FileOrder::FileName) {
        QSqlQuery query = selectFiles(*this, QStringLiteral("FileID, FileName"), diskId, order);
        QList<std::pair<qint64, QString>> named;
        while (query.next()) {
            named.append({query.value(0).toLongLong(), query.value(1).toString()});
        }
        sortByName(
            named, [](const auto &file) { return file.second; }, [](const auto &file) { return file.first; });
        QList<qint64> result;
        result.reserve(named.size());
        for (const auto &file : named) {
            result.append(file.first);
        }
        return result;
    }
    QSqlQuery query = selectFiles(*this, QStringLiteral("FileID"), diskId, order);
    QList<qint64> result;
    while (query.next()) {
        result.append(query.value(0).toLongLong());
    }
    return result;
}

QList<FileRecord> Catalog::filesWithIds(const QList<qint64> &ids) const
{
    // The engine takes a bounded number of parameters in one statement.
    constexpr qsizetype chunk = 500;
    QList<FileRecord> result;
    // 1200 ids make statements of 500, 500 and 200, as mid() stops at the end of the list.
    for (qsizetype first = 0; first < ids.size(); first += chunk) {
        const QList<qint64> part = ids.mid(first, chunk);
        const QStringList marks(part.size(), QStringLiteral("?"));
        // Without ORDER BY the rows come in the engine's order, and an id without a row is left
        // out. filesInOrder() restores the order and fills such gaps.
        QSqlQuery query =
            prepare(QStringLiteral("SELECT ") + fileColumns + QStringLiteral(" FROM Files WHERE FileID IN (") +
                    marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        for (const qint64 id : part) {
            query.addBindValue(id);
        }
        execute(query);
        while (query.next()) {
            result.append(readFile(query));
        }
    }
    return result;
}

QList<FileRecord> Catalog::filesInOrder(const QList<qint64> &ids) const
{
    QHash<qint64, FileRecord> found;
    for (FileRecord &file : filesWithIds(ids)) {
        found.insert(file.FileID, std::move(file));
    }
    QList<FileRecord> rows;
    rows.reserve(ids.size());
    for (const qint64 id : ids) {
        // value() copies rather than takes, so a repeated id gets its record each time, and an id
        // without a row gets a default record that still carries the id. For 7, 9, 7 with no row 9
        // the result is row 7, an empty record with FileID 9, and row 7 again.
        FileRecord file = found.value(id);
        file.FileID = id;
        rows.append(std::move(file));
    }
    return rows;
}

// The record's FileID is ignored, as the table gives a new one, which is returned. The checksum,
// FileMime and FileMagic fields are not written either.
qint64 Catalog::addFile(const FileRecord &file)
{
    QSqlQuery query =
        prepare(QStringLiteral("INSERT INTO Files (ID, FileName, FilePath, FileSize, TimeStamp, "
                               "FoundOnUpdate, ZipInfo, FileDesc, BadSectors) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(file.ID);
    query.addBindValue(text(file.FileName));
    query.addBindValue(text(file.FilePath));
    query.addBindValue(file.FileSize);
    query.addBindValue(fileTimeStamp(file.TimeStamp));
    query.addBindValue(file.FoundOnUpdate ? 1 : 0);
    query.addBindValue(file.ZipInfo ? 1 : 0);
    query.addBindValue(text(file.FileDesc));
    query.addBindValue(file.BadSectors);
    execute(query);
    return query.lastInsertId().toLongLong();
}

void setBadSectors(Catalog &catalog, qint64 fileId, int badSectors)
{
    run(catalog, QStringLiteral("UPDATE Files SET BadSectors = ? WHERE FileID = ? AND BadSectors <> ?"),
        {badSectors, fileId, badSectors});
}

void Catalog::setFileDescription(qint64 fileId, const QString &description)
{
    run(*this, QStringLiteral("UPDATE Files SET FileDesc = ? WHERE FileID = ?"), {text(description), fileId});
}
QList<FileStamp> fileStamps(const Catalog &catalog, qint64 diskId)
{
    CatalogStatements::RowStatement query(
        catalog, QStringLiteral("SELECT FilePath, FileName, FileSize, TimeStamp, FileID FROM Files WHERE ID = ?"));
    query.bind(0, diskId);
    query.select();
    QList<FileStamp> result;
    while (query.next()) {
        result.append({query.string(0), query.string(1), query.number(2), query.string(3), query.number(4)});
    }
    // The query names no order, so the promised order of adding is made here.
    sortById(result);
    return result;
}

void setZipInfo(Catalog &catalog, qint64 fileId, bool logged)
{
    run(catalog, QStringLiteral("UPDATE Files SET ZipInfo = ? WHERE FileID = ?"), {logged ? 1 : 0, fileId});
}

ZipInfoFlags::ZipInfoFlags(Catalog &catalog)
    : m_catalog(catalog)
    , m_chunk(catalog, setText("ZipInfo", idsAtOnce))
{}

void ZipInfoFlags::setLogged(qint64 fileId)
{
    m_logged.append(fileId);
    // The list grows by one and is emptied at 500, so equality cannot be stepped over. Flags still
    // held when the object is destroyed are lost, so a walk has to end with flush().
    if (m_logged.size() == idsAtOnce) {
        flush();
    }
}

void ZipInfoFlags::flush()
{
    setFor(m_catalog, m_chunk, "ZipInfo", m_logged, 1);
    m_logged.clear();
}

void markFilesKept(Catalog &catalog, qint64 diskId, const QString &filePath, const QString &fileName)
{
    // FilePath is compared whole, so the rows of subfolders are not marked; they need calls of
    // their own.
    if (fileName.isEmpty()) {
        run(catalog, QStringLiteral("UPDATE Files SET FoundOnUpdate = 1 WHERE ID = ? AND FilePath = ?"),
            {diskId, text(filePath)});
    } else {
        run(catalog,
            QStringLiteral("UPDATE Files SET FoundOnUpdate = 1 WHERE ID = ? AND FilePath = ? AND FileName = ?"),
            {diskId, text(filePath), text(fileName)});
    }
}

// Runs after FileRows::finish() and markFilesKept(), in that order. Following readMarks(),
// finish() clears the mark of rows the walk did not meet, so rows marked kept before it would lose
// the mark again and be deleted here.
void sweepFilesNotFound(Catalog &catalog, qint64 diskId)
{
    run(catalog, QStringLiteral("DELETE FROM Files WHERE ID = ? AND FoundOnUpdate = 0"), {diskId});
}

void deleteFilesOfDisk(Catalog &catalog, qint64 diskId)
{
    run(catalog, QStringLiteral("DELETE FROM Files WHERE ID = ?"), {diskId});
}

qint64 countFiles(const Catalog &catalog)
{
    return CatalogStatements::number(catalog, QStringLiteral("SELECT count(*) FROM Files"));
}

QHash<qint64, qint64> fileBytesOfDisks(const Catalog &catalog)
{
    QSqlQuery query =
        CatalogStatements::prepare(catalog, QStringLiteral("SELECT ID, sum(FileSize) FROM Files GROUP BY ID"));
    execute(query);
    QHash<qint64, qint64> bytes;
    while (query.next()) {
        bytes.insert(query.value(0).toLongLong(), query.value(1).toLongLong());
    }
    return bytes;
}

bool fileHasNote(const Catalog &catalog, qint64 fileId)
{
    QSqlQuery query =
        CatalogStatements::prepare(catalog, QStringLiteral("SELECT FileDesc <> '' FROM Files WHERE FileID = ?"));
    query.addBindValue(fileId);
    execute(query);
    // A FileID without a row gives false, and so does a NULL FileDesc, since its comparison yields
    // NULL.
    return query.next() && query.value(0).toBool();
}

void offerFileNote(Catalog &catalog, qint64 fileId, const QString &note)
{
    // The test for an empty note is part of the update, so no separate fileHasNote() call is
    // needed and a note already there cannot be overwritten between the two.
    run(catalog, QStringLiteral("UPDATE Files SET FileDesc = ? WHERE FileID = ? AND FileDesc = ''"),
        {text(note), fileId});
}
