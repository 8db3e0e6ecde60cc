#pragma once

#include "catalog/filesums.h"
#include "filetypes/filetypes.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

class Catalog;
class Medium;
struct MediumEntry;

// What a file's data says of it, read once: its checksums and its type, each where asked for;
// nothing of either when the data cannot be read.
struct FileContent
{
    std::optional<FileSums> sums;
    std::optional<FileType> type;
};
// The content of the file of that catalog folder ("A:\GAMES\") and name on the medium; the type
// taken through types, when given, from the bytes the sums read first.
FileContent readFileContent(Medium &medium, const QString &filePath, const QString &fileName, bool sums,
                            FileTypes *types = nullptr);

// Records on the disk's row the size and sums of the image file (a path of the system's) it was
// read from; false, with nothing recorded, when the file cannot be read.
bool recordImageSums(Catalog &catalog, qint64 diskId, const QString &imagePath);

// The walk's checksums and types: with hashing (typing) on, each file's CRC-32, MD5 and SHA-1
// (its type) read in one pass of its data as the walk logs it; with it off, a file found changed
// loses the sums (the type) it held, which are no longer its own, and every other row keeps them.
class WalkHashing final
{
    Q_DISABLE_COPY_MOVE(WalkHashing)

public:
    WalkHashing(Catalog &catalog, Medium &medium, bool hashing, bool typing);
    ~WalkHashing();

    // A file met for the first time, its row given its FileID. The walk may hold the new rows and
    // write them later, so what is read of the file is held too, until finish().
    void fileAdded(qint64 fileId, const QString &filePath, const MediumEntry &file);
    // A file found again in its row, whose size and time stamp were those the row held or not.
    void fileFoundAgain(qint64 fileId, const QString &filePath, const MediumEntry &file, bool changed);
    // Writes what fileAdded() holds: once the walk's new rows are in the table.
    void finish();

private:
    void write(qint64 fileId, const FileContent &content, bool changed);
    FileSumRows &rows();

    Catalog &m_catalog;
    Medium &m_medium;
    bool m_hashing;
    std::unique_ptr<FileTypes> m_types; // loaded when typing
    std::optional<FileSumRows> m_rows;  // prepared when first needed
    QList<std::pair<qint64, FileContent>> m_added;
};
