#pragma once

#include "catalog/filesums.h"

#include <QString>

class Catalog;
class Medium;
struct MediumEntry;

// The sums of the file of that catalog folder ("A:\\GAMES\\") and name on the medium, read once;
// nothing when its data cannot be read.
std::optional<FileSums> readFileSums(Medium &medium, const QString &filePath, const QString &fileName);

// The walk's checksums: with hashing on, each file's CRC-32, MD5 and SHA-1 read in one pass of
// its data as the walk logs it; with hashing off, a file found changed loses the sums it held,
// which are no longer its own, and every other row keeps its sums as they are.
class WalkHashing final
{
    Q_DISABLE_COPY_MOVE(WalkHashing)

public:
    WalkHashing(Catalog &catalog, Medium &medium, bool hashing);

    // A file met for the first time, its row just added.
    void fileAdded(qint64 fileId, const QString &filePath, const MediumEntry &file);
    // A file found again in its row, whose size and time stamp were those the row held or not.
    void fileFoundAgain(qint64 fileId, const QString &filePath, const MediumEntry &file, bool changed);

private:
    void hash(qint64 fileId, const QString &filePath, const MediumEntry &file);

    Catalog &m_catalog;
    Medium &m_medium;
    bool m_hashing;
    std::optional<FileSumRows> m_rows; // prepared when first needed
};
