/*
 * Finds, adds and marks Files rows through three statements prepared once by the constructor and
 * run again with new values for each file. An existing row's FileID comes from find and is what
 * markFound takes; insert returns the FileID of a new row. The ZipInfo flag of an existing row is
 * changed separately, by setZipInfo.
 */
#include "filerows.h"

#include "sqlstatement.h"

#include <QVariant>

using SqlStatement::text;

FileRows::FileRows(Catalog &catalog)
    : m_find(SqlStatement::prepare(catalog, QStringLiteral("SELECT FileID, ZipInfo FROM Files "
                                                           "WHERE ID = ? AND FilePath = ? AND FileName = ? "
                                                           "ORDER BY FileID LIMIT 1")))
    , m_insert(SqlStatement::prepare(catalog, QStringLiteral("INSERT INTO Files (ID, FileName, FilePath, FileSize, "
                                                             "TimeStamp, FoundOnUpdate, ZipInfo, FileDesc) "
                                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
    , m_markFound(SqlStatement::prepare(
          catalog, QStringLiteral("UPDATE Files SET FoundOnUpdate = 1, TimeStamp = ?, FileSize = ? WHERE FileID = ?")))
{}

// When several rows match, the one with the lowest FileID is taken; without a match the result is
// empty.
std::optional<FileRows::Found> FileRows::find(qint64 diskId, const QString &filePath, const QString &fileName)
{
    // Positions count from 0 in the order of the question marks, and each call replaces the values
    // of the one before.
    m_find.bindValue(0, diskId);
    m_find.bindValue(1, text(filePath));
    m_find.bindValue(2, text(fileName));
    SqlStatement::execute(m_find);
    std::optional<Found> found;
    if (m_find.next()) {
        found = Found{m_find.value(0).toLongLong(), m_find.value(1).toBool()};
    }
    // Ends the read so that the kept statement does not stay open on its row; the values were
    // copied into found beforehand.
    m_find.finish();
    return found;
}

// The FileID in the record is not used, since the engine assigns the new one.
qint64 FileRows::insert(const FileRecord &file)
{
    m_insert.bindValue(0, file.ID);
    m_insert.bindValue(1, text(file.FileName));
    m_insert.bindValue(2, text(file.FilePath));
    m_insert.bindValue(3, file.FileSize);
    m_insert.bindValue(4, SqlStatement::timeStamp(file.TimeStamp));
    m_insert.bindValue(5, file.FoundOnUpdate ? 1 : 0);
    m_insert.bindValue(6, file.ZipInfo ? 1 : 0);
    m_insert.bindValue(7, text(file.FileDesc));
    SqlStatement::execute(m_insert);
    return m_insert.lastInsertId().toLongLong();
}

// Leaves the row's ZipInfo and FileDesc as they were.
void FileRows::markFound(qint64 fileId, const QDateTime &stamp, qint64 size)
{
    m_markFound.bindValue(0, SqlStatement::timeStamp(stamp));
    m_markFound.bindValue(1, size);
    m_markFound.bindValue(2, fileId);
    SqlStatement::execute(m_markFound);
}

void setZipInfo(Catalog &catalog, qint64 fileId, bool logged)
{
    QSqlQuery query = SqlStatement::prepare(catalog, QStringLiteral("UPDATE Files SET ZipInfo = ? WHERE FileID = ?"));
    query.addBindValue(logged ? 1 : 0);
    query.addBindValue(fileId);
    SqlStatement::execute(query);
}
