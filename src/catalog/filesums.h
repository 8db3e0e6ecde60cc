#pragma once

#include "checksums/checksums.h"

#include <QSqlQuery>

#include <functional>

#include <optional>

class Catalog;

// The statements of the Files rows' checksums (FileCRC32, FileMD5, FileSHA1). Failures throw
// CatalogError.

// Writes the sums of many rows through one prepared statement, for a walk; and their types.
class FileSumRows final
{
    Q_DISABLE_COPY_MOVE(FileSumRows)

public:
    explicit FileSumRows(Catalog &catalog);
    // The row's sums; nothing sets the three NULL (not taken, or no longer the file's).
    void set(qint64 fileId, const std::optional<FileSums> &sums);

    // The row's type (FileMime, FileMagic); nothing sets both NULL.
    void setType(qint64 fileId, const std::optional<std::pair<QString, QString>> &type);

private:
    QSqlQuery m_set;
    QSqlQuery m_setType;
};

// A file that holds its sums, for matching by content.
struct SummedFile
{
    qint64 FileID = 0;
    qint64 ID = 0; // the disk
    qint64 FileSize = 0;
    FileSums sums;
};
// Every row of the catalog that holds sums, read in one pass; each is handed to take. With images,
// also every disk whose image file's sums are recorded, as a SummedFile of FileID 0.
void readSummedFiles(const Catalog &catalog, const std::function<void(const SummedFile &)> &take, bool images = false);

// Records the size and sums of the image file the disk was read from.
void setImageSums(Catalog &catalog, qint64 diskId, qint64 size, const FileSums &sums);
