#pragma once

#include "records.h"

#include <QSqlQuery>

#include <optional>

class Catalog;

// The Files rows of the logging engine: a file found again by disk, folder and name, a new file
// added, a file marked as found. The statements are prepared once, for a whole walk.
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
    // The first row of the disk with exactly this FilePath and FileName.
    std::optional<Found> find(qint64 diskId, const QString &filePath, const QString &fileName);
    // Adds the row and returns its FileID.
    qint64 insert(const FileRecord &file);
    // FoundOnUpdate := True, with the time stamp and size the medium gives now.
    void markFound(qint64 fileId, const QDateTime &stamp, qint64 size);

private:
    QSqlQuery m_find;
    QSqlQuery m_insert;
    QSqlQuery m_markFound;
};

// Sets the Files row's ZipInfo flag: whether its archive's entries are logged.
void setZipInfo(Catalog &catalog, qint64 fileId, bool logged);
