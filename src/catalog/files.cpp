#include "catalog/files.h"

#include "catalog/statements.h"

#include <QVariant>

using CatalogStatements::text;

FileRows::FileRows(Catalog &catalog)
    : m_inFolder(CatalogStatements::prepare(
          catalog, QStringLiteral("SELECT FileID, FileName, ZipInfo FROM Files WHERE ID = ? AND FilePath = ? "
                                  "ORDER BY FileID")))
    , m_insert(
          CatalogStatements::prepare(catalog, QStringLiteral("INSERT INTO Files (ID, FilePath, FileName, FileSize, "
                                                             "TimeStamp, FoundOnUpdate, ZipInfo, FileDesc) "
                                                             "VALUES (?, ?, ?, ?, ?, 1, 0, '')")))
    , m_markFound(CatalogStatements::prepare(
          catalog, QStringLiteral("UPDATE Files SET FoundOnUpdate = 1, TimeStamp = ?, FileSize = ? WHERE FileID = ?")))
{}

QHash<QString, FileRows::Found> FileRows::inFolder(qint64 diskId, const QString &filePath)
{
    m_inFolder.bindValue(0, diskId);
    m_inFolder.bindValue(1, text(filePath));
    CatalogStatements::execute(m_inFolder);
    QHash<QString, Found> rows;
    while (m_inFolder.next()) {
        const QString name = m_inFolder.value(1).toString();
        if (!rows.contains(name)) {
            rows.insert(name, {m_inFolder.value(0).toLongLong(), m_inFolder.value(2).toBool()});
        }
    }
    m_inFolder.finish();
    return rows;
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

void FileRows::markFound(qint64 fileId, const QDateTime &stamp, qint64 size)
{
    m_markFound.bindValue(0, CatalogStatements::timeStamp(stamp));
    m_markFound.bindValue(1, size);
    m_markFound.bindValue(2, fileId);
    CatalogStatements::execute(m_markFound);
}

void setZipInfo(Catalog &catalog, qint64 fileId, bool logged)
{
    QSqlQuery query =
        CatalogStatements::prepare(catalog, QStringLiteral("UPDATE Files SET ZipInfo = ? WHERE FileID = ?"));
    query.addBindValue(logged ? 1 : 0);
    query.addBindValue(fileId);
    CatalogStatements::execute(query);
}
