#pragma once

#include "catalog/records.h"

#include <QHash>
#include <QSqlQuery>

class Catalog;

// The Files rows of the logging engine: the rows of one folder of a disk, to find files again by
// name; a new file added; a file marked as found. The statements are prepared once, for a whole
// walk.
class FileRows final
{
    Q_DISABLE_COPY_MOVE(FileRows)

public:
    explicit FileRows(Catalog &catalog);

    struct Found
    {
        qint64 FileID = 0;
        bool ZipInfo = false;
    };
    // The rows of the disk with exactly this FilePath, by exact FileName; of several rows of one
    // name, the first added.
    QHash<QString, Found> inFolder(qint64 diskId, const QString &filePath);
    // Adds the row of a file met for the first time (marked found, without note or ZIP entries)
    // and returns its FileID.
    qint64 insertNew(qint64 diskId, const QString &filePath, const QString &fileName, qint64 size,
                     const QDateTime &stamp);
    // FoundOnUpdate := True, with the time stamp and size the medium gives now.
    void markFound(qint64 fileId, const QDateTime &stamp, qint64 size);

private:
    QSqlQuery m_inFolder;
    QSqlQuery m_insert;
    QSqlQuery m_markFound;
};

// Sets the Files row's ZipInfo flag: whether its archive's entries are logged.
void setZipInfo(Catalog &catalog, qint64 fileId, bool logged);
