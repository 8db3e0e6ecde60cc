#include "catalog/files.h"

#include "catalog/catalog.h"
#include "catalog/catalogengine.h"
#include "catalog/nameorder.h"
#include "catalog/statements.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <bit>

using CatalogStatements::execute;
using CatalogStatements::run;
using CatalogStatements::text;

namespace {

// TimeStamp is stored as local time text.
const QString timeStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The engine takes a bounded number of parameters in one statement: rows named by their FileIDs
// are changed this many a statement.
constexpr qsizetype idsAtOnce = 500;

// column := ? for the rows of that many FileIDs.
QString setText(const char *column, qsizetype rows)
{
    return QStringLiteral("UPDATE Files SET %1 = ? WHERE FileID IN (").arg(QLatin1String(column)) +
           QStringList(rows, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
}

// column := value for the rows, idsAtOnce of them a statement, those of a whole one through chunk.
void setFor(const Catalog &catalog, CatalogStatements::RowStatement &chunk, const char *column,
            const QList<qint64> &fileIds, qint64 value)
{
    for (qsizetype first = 0; first < fileIds.size(); first += idsAtOnce) {
        const qsizetype rows = std::min(idsAtOnce, fileIds.size() - first);
        std::optional<CatalogStatements::RowStatement> partial;
        CatalogStatements::RowStatement &query =
            rows == idsAtOnce ? chunk : partial.emplace(catalog, setText(column, rows));
        query.bind(0, value);
        for (qsizetype at = 0; at < rows; ++at) {
            query.bind(int(at) + 1, fileIds.at(first + at));
        }
        query.execute();
    }
}

} // namespace

namespace {

// A time stamp's text, "yyyy-MM-dd HH:mm:ss", written by hand: the formatter of the format text
// costs more than the rest of a row's insert. Nothing for a stamp not valid or whose year is not
// of four digits, which the formatter writes.
using StampDigits = std::array<char, 19>;

std::optional<StampDigits> stampDigits(const QDateTime &stamp)
{
    const QDate date = stamp.date();
    const QTime time = stamp.time();
    if (!stamp.isValid() || date.year() < 1000 || date.year() > 9999) {
        return std::nullopt;
    }
    StampDigits digits = {'y', 'y', 'y', 'y', '-', 'M', 'M', '-', 'd', 'd',
                          ' ', 'H', 'H', ':', 'm', 'm', ':', 's', 's'};
    const auto put = [&digits](int at, int value, int width) {
        for (int place = at + width - 1; place >= at; --place, value /= 10) {
            digits[place] = char('0' + value % 10);
        }
    };
    put(0, date.year(), 4);
    put(5, date.month(), 2);
    put(8, date.day(), 2);
    put(11, time.hour(), 2);
    put(14, time.minute(), 2);
    put(17, time.second(), 2);
    return digits;
}

// Rows in the order they were added. Sorted here rather than by the engine: the disk's rows come
// by an index of the disk, and the engine would sort them in a temporary b-tree of its own.
template <typename Row>
void sortById(QList<Row> &rows)
{
    std::sort(rows.begin(), rows.end(), [](const Row &left, const Row &right) { return left.FileID < right.FileID; });
}

} // namespace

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
    for (qsizetype first = 0; first < ids.size(); first += chunk) {
        const QList<qint64> part = ids.mid(first, chunk);
        const QStringList marks(part.size(), QStringLiteral("?"));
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
        FileRecord file = found.value(id);
        file.FileID = id;
        rows.append(std::move(file));
    }
    return rows;
}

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

FileRows::FileRows(Catalog &catalog)
    : m_folderPaths(
          CatalogStatements::prepare(catalog, QStringLiteral("SELECT DISTINCT FilePath FROM Files WHERE ID = ?")))
    , m_inFolder(catalog, QStringLiteral("SELECT FileID, FileName, ZipInfo, FileSize, TimeStamp FROM Files "
                                         "WHERE ID = ? AND FilePath = ? ORDER BY FileID"))
    , m_givesIds(!catalog.engine().isServer())
    , m_insert(catalog,
               m_givesIds ? QStringLiteral("INSERT INTO Files (FileID, ID, FilePath, FileName, FileSize, "
                                           "TimeStamp, BadSectors, FoundOnUpdate, ZipInfo, FileDesc) VALUES")
                          : QStringLiteral("INSERT INTO Files (ID, FilePath, FileName, FileSize, TimeStamp, "
                                           "BadSectors, FoundOnUpdate, ZipInfo, FileDesc) VALUES"),
               m_givesIds ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?, 1, 0, '')")
                          : QStringLiteral("(?, ?, ?, ?, ?, ?, 1, 0, '')"),
               m_givesIds ? 7 : 6, QStringLiteral("FileID"))
    , m_markFound(CatalogStatements::prepare(
          catalog, QStringLiteral("UPDATE Files SET FoundOnUpdate = 1, TimeStamp = ?, FileSize = ? WHERE FileID = ?")))
    , m_rename(CatalogStatements::prepare(
          catalog, QStringLiteral("UPDATE Files SET FilePath = ?, FileName = ? WHERE FileID = ?")))
    , m_markChunk(catalog, setText("FoundOnUpdate", idsAtOnce))
    , m_marksOfDisk(catalog, QStringLiteral("SELECT FileID, FilePath, FileName, ZipInfo, FileSize, TimeStamp, "
                                            "FoundOnUpdate FROM Files WHERE ID = ?"))
    , m_catalog(catalog)
{}

FileRows::Folder::Folder(const QString &filePath, const QHash<qint64, Found> &rows, const NameMatch &match)
    : m_filePath(filePath)
    , m_rows(rows)
    , m_match(match)
{}

std::optional<FileRows::Found> FileRows::Folder::take(const QString &fileName)
{
    if (m_rows.isEmpty()) {
        return std::nullopt; // a folder new to the catalog, as every folder of a disk being added
    }
    const std::optional<qint64> fileId = m_match.take(m_filePath + fileName);
    if (!fileId) {
        return std::nullopt;
    }
    return m_rows.value(*fileId);
}

QStringList FileRows::folderPaths(qint64 diskId)
{
    if (m_readAll) {
        return m_byFolder.keys();
    }
    m_folderPaths.bindValue(0, diskId);
    execute(m_folderPaths);
    QStringList paths;
    while (m_folderPaths.next()) {
        paths.append(m_folderPaths.value(0).toString());
    }
    m_folderPaths.finish();
    return paths;
}

FileRows::Folder FileRows::inFolder(qint64 diskId, const QString &filePath, const QStringList &otherPaths,
                                    const QStringList &fileNames)
{
    QList<Found> rows;
    for (const QString &path : QStringList{filePath} + otherPaths) {
        if (m_readAll) {
            rows += m_byFolder.value(path);
            continue;
        }
        m_inFolder.bind(0, diskId);
        m_inFolder.bind(1, path);
        m_inFolder.select();
        while (m_inFolder.next()) {
            rows.append({m_inFolder.number(0), path, m_inFolder.string(1), m_inFolder.number(2) != 0,
                         m_inFolder.number(3), m_inFolder.string(4)});
        }
    }
    // Of the rows of several paths, the first added is found first.
    sortById(rows);
    if (rows.isEmpty()) {
        return Folder(filePath, {}, NameMatch({}, {}));
    }
    QHash<qint64, Found> byId;
    QList<NameMatch::Row> catalogued;
    for (const Found &row : rows) {
        byId.insert(row.FileID, row);
        catalogued.append({row.FileID, row.FilePath + row.FileName});
    }
    QStringList listed;
    for (const QString &name : fileNames) {
        listed.append(filePath + name);
    }
    return Folder(filePath, byId, NameMatch(catalogued, listed));
}

QList<qint64> FileRows::insertNew(qint64 diskId, const QString &filePath, const QList<const MediumEntry *> &files)
{
    QList<NewRow> rows;
    rows.reserve(files.size());
    for (const MediumEntry *file : files) {
        rows.append({0, diskId, filePath, file->name, file->size, file->modified, file->badSectors});
    }
    QList<qint64> fileIds;
    if (!m_givesIds) {
        insertRows(rows, &fileIds);
        return fileIds;
    }
    if (m_nextFileId == 0 && !files.isEmpty()) {
        // The counter as the engine would go on from it: past the highest FileID ever handed out,
        // and past the highest one there (a row may have been given its FileID).
        m_nextFileId =
            CatalogStatements::number(
                m_catalog, QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE "
                                          "name = 'Files'), 0), coalesce((SELECT max(FileID) FROM Files), 0))")) +
            1;
    }
    for (NewRow &row : rows) {
        row.FileID = m_nextFileId++;
        fileIds.append(row.FileID);
        m_held.append(std::move(row));
    }
    if (m_held.size() >= heldRowsAtMost) {
        writeNew();
    }
    return fileIds;
}

void FileRows::writeNew()
{
    if (m_held.isEmpty()) {
        return;
    }
    // The names' order, which the engine's NOCASE indexes hold nearly alike; ties by FileID.
    sortByName(
        m_held, [](const NewRow &row) { return row.FileName; }, [](const NewRow &row) { return row.FileID; });
    insertRows(m_held, nullptr);
    m_held.clear();
}

void FileRows::insertRows(const QList<NewRow> &rows, QList<qint64> *fileIds)
{
    const int columns = m_givesIds ? 7 : 6;
    const int first = m_givesIds ? 1 : 0;
    for (qsizetype done = 0; done < rows.size();) {
        CatalogStatements::RowStatement &insert = m_insert.next(rows.size() - done);
        const qsizetype count = m_insert.rows();
        for (qsizetype at = 0; at < count; ++at) {
            const NewRow &row = rows.at(done + at);
            const int column = int(at) * columns + first;
            if (m_givesIds) {
                insert.bind(column - 1, row.FileID);
            }
            insert.bind(column, row.ID);
            insert.bind(column + 1, row.FilePath);
            insert.bind(column + 2, row.FileName);
            insert.bind(column + 3, row.FileSize);
            if (const std::optional<StampDigits> digits = stampDigits(row.modified)) {
                insert.bindAscii(column + 4, QByteArrayView(digits->data(), qsizetype(digits->size())));
            } else {
                insert.bind(column + 4, fileTimeStamp(row.modified));
            }
            insert.bind(column + 5, row.BadSectors);
        }
        // On a file the rows were given their FileIDs; a server's statement gives them back.
        QList<qint64> given;
        m_insert.run(given);
        if (fileIds) {
            fileIds->append(given);
        }
        done += count;
    }
}

void FileRows::readMarks(qint64 diskId)
{
    m_marksOfDisk.bind(0, diskId);
    m_marksOfDisk.select();
    while (m_marksOfDisk.next()) {
        const QString filePath = m_marksOfDisk.string(1);
        m_byFolder[filePath].append({m_marksOfDisk.number(0), filePath, m_marksOfDisk.string(2),
                                     m_marksOfDisk.number(3) != 0, m_marksOfDisk.number(4), m_marksOfDisk.string(5)});
        m_marks.insert(m_marksOfDisk.number(0), m_marksOfDisk.number(6) != 0);
    }
    for (QList<Found> &rows : m_byFolder) {
        sortById(rows);
    }
    m_readAll = true;
}

void FileRows::markFound(const Found &row, const QString &filePath, const QString &fileName, const QDateTime &stamp,
                         qint64 size)
{
    const bool marked = m_marks.take(row.FileID);
    const QString stampText = fileTimeStamp(stamp);
    if (row.FilePath == filePath && row.FileName == fileName && row.FileSize == size && row.TimeStamp == stampText) {
        if (marked) {
            return; // nothing of the row changes
        }
        // Nothing of the row changes but the mark: marked with others in one statement.
        m_seen.append(row.FileID);
        if (m_seen.size() == idsAtOnce) {
            mark(m_seen, true);
            m_seen.clear();
        }
        return;
    }
    m_markFound.bindValue(0, stampText);
    m_markFound.bindValue(1, size);
    m_markFound.bindValue(2, row.FileID);
    execute(m_markFound);
    if (row.FilePath != filePath || row.FileName != fileName) {
        // Moved out of the folder it was read in: no later folder finds it there again.
        m_byFolder[row.FilePath].removeIf([&row](const Found &held) { return held.FileID == row.FileID; });
        m_rename.bindValue(0, text(filePath));
        m_rename.bindValue(1, text(fileName));
        m_rename.bindValue(2, row.FileID);
        execute(m_rename);
    }
}

void FileRows::finish()
{
    writeNew();
    mark(m_seen, true);
    m_seen.clear();
    QList<qint64> notFound;
    for (auto row = m_marks.cbegin(); row != m_marks.cend(); ++row) {
        if (row.value()) {
            notFound.append(row.key());
        }
    }
    mark(notFound, false);
    m_marks.clear();
}

void FileRows::mark(const QList<qint64> &fileIds, bool found)
{
    setFor(m_catalog, m_markChunk, "FoundOnUpdate", fileIds, found ? 1 : 0);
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
    if (fileName.isEmpty()) {
        run(catalog, QStringLiteral("UPDATE Files SET FoundOnUpdate = 1 WHERE ID = ? AND FilePath = ?"),
            {diskId, text(filePath)});
    } else {
        run(catalog,
            QStringLiteral("UPDATE Files SET FoundOnUpdate = 1 WHERE ID = ? AND FilePath = ? AND FileName = ?"),
            {diskId, text(filePath), text(fileName)});
    }
}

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
    return query.next() && query.value(0).toBool();
}

void offerFileNote(Catalog &catalog, qint64 fileId, const QString &note)
{
    run(catalog, QStringLiteral("UPDATE Files SET FileDesc = ? WHERE FileID = ? AND FileDesc = ''"),
        {text(note), fileId});
}
