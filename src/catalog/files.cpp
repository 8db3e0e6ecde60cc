#include "catalog/files.h"

#include "catalog/statements.h"

#include <QVariant>

#include <algorithm>

using CatalogStatements::text;

FileRows::FileRows(Catalog &catalog)
    : m_folderPaths(
          CatalogStatements::prepare(catalog, QStringLiteral("SELECT DISTINCT FilePath FROM Files WHERE ID = ?")))
    , m_inFolder(CatalogStatements::prepare(
          catalog, QStringLiteral("SELECT FileID, FileName, ZipInfo FROM Files WHERE ID = ? AND FilePath = ? "
                                  "ORDER BY FileID")))
    , m_insert(
          CatalogStatements::prepare(catalog, QStringLiteral("INSERT INTO Files (ID, FilePath, FileName, FileSize, "
                                                             "TimeStamp, FoundOnUpdate, ZipInfo, FileDesc) "
                                                             "VALUES (?, ?, ?, ?, ?, 1, 0, '')")))
    , m_markFound(CatalogStatements::prepare(
          catalog, QStringLiteral("UPDATE Files SET FoundOnUpdate = 1, TimeStamp = ?, FileSize = ? WHERE FileID = ?")))
    , m_rename(CatalogStatements::prepare(
          catalog, QStringLiteral("UPDATE Files SET FilePath = ?, FileName = ? WHERE FileID = ?")))
{}

FileRows::Folder::Folder(const QString &filePath, const QHash<qint64, Found> &rows, const NameMatch &match)
    : m_filePath(filePath)
    , m_rows(rows)
    , m_match(match)
{}

std::optional<FileRows::Found> FileRows::Folder::take(const QString &fileName)
{
    const std::optional<qint64> fileId = m_match.take(m_filePath + fileName);
    if (!fileId) {
        return std::nullopt;
    }
    return m_rows.value(*fileId);
}

QStringList FileRows::folderPaths(qint64 diskId)
{
    m_folderPaths.bindValue(0, diskId);
    CatalogStatements::execute(m_folderPaths);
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
        m_inFolder.bindValue(0, diskId);
        m_inFolder.bindValue(1, text(path));
        CatalogStatements::execute(m_inFolder);
        while (m_inFolder.next()) {
            rows.append(
                {m_inFolder.value(0).toLongLong(), path, m_inFolder.value(1).toString(), m_inFolder.value(2).toBool()});
        }
        m_inFolder.finish();
    }
    // Of the rows of several paths, the first added is found first.
    std::sort(rows.begin(), rows.end(),
              [](const Found &left, const Found &right) { return left.FileID < right.FileID; });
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

qint64 FileRows::insertNew(qint64 diskId, const QString &filePath, const QString &fileName, qint64 size,
                           const QDateTime &stamp)
{
    m_insert.bindValue(0, diskId);
    m_insert.bindValue(1, text(filePath));
    m_insert.bindValue(2, text(fileName));
    m_insert.bindValue(3, size);
    m_insert.bindValue(4, CatalogStatements::timeStamp(stamp));
    CatalogStatements::execute(m_insert);
    return m_insert.lastInsertId().toLongLong();
}

void FileRows::markFound(const Found &row, const QString &filePath, const QString &fileName, const QDateTime &stamp,
                         qint64 size)
{
    m_markFound.bindValue(0, CatalogStatements::timeStamp(stamp));
    m_markFound.bindValue(1, size);
    m_markFound.bindValue(2, row.FileID);
    CatalogStatements::execute(m_markFound);
    if (row.FilePath != filePath || row.FileName != fileName) {
        m_rename.bindValue(0, text(filePath));
        m_rename.bindValue(1, text(fileName));
        m_rename.bindValue(2, row.FileID);
        CatalogStatements::execute(m_rename);
    }
}

void setZipInfo(Catalog &catalog, qint64 fileId, bool logged)
{
    QSqlQuery query =
        CatalogStatements::prepare(catalog, QStringLiteral("UPDATE Files SET ZipInfo = ? WHERE FileID = ?"));
    query.addBindValue(logged ? 1 : 0);
    query.addBindValue(fileId);
    CatalogStatements::execute(query);
}
