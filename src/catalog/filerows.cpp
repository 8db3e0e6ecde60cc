// The walk's statements of the Files table (FileRows).
#include "catalog/files.h"

#include "catalog/catalogengine.h"
#include "catalog/filestatements.h"
#include "catalog/nameorder.h"

#include <bit>

using CatalogStatements::execute;
using CatalogStatements::text;
using namespace FileStatements;

// m_givesIds is declared before m_insert, so it is set when the insert's text and parameter count
// are chosen by it. FoundOnUpdate = 1, ZipInfo = 0 and the empty FileDesc stand in the text
// itself, which leaves 7 parameters a row, or 6 without the FileID. insertRows() relies on these
// counts and on the column order.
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
    // The key joins name and folder as listed now, just as inFolder() built the listed names. The
    // match yields a FileID, which m_rows turns back into the row, whose own FilePath may differ
    // in letter case.
    const std::optional<qint64> fileId = m_match.take(m_filePath + fileName);
    if (!fileId) {
        return std::nullopt;
    }
    return m_rows.value(*fileId);
}

QStringList FileRows::folderPaths(qint64 diskId)
{
    // m_byFolder holds the disk readMarks() was called for, so diskId plays no part here. A folder
    // whose rows markFound() moved away keeps its key and is still named, with an empty list
    // behind it.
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
    // byId gives take() the full row, while catalogued gives NameMatch the joined names with the
    // folder as the row holds it. The listed names carry filePath instead, so a row read from
    // otherPaths can match by letter case but not exactly.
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
    // A server numbers the rows itself, so they must be inserted right away for their FileIDs to
    // be known. Nothing is held, and writeNew() then finds m_held empty.
    if (!m_givesIds) {
        insertRows(rows, &fileIds);
        return fileIds;
    }
    // Read once; later rows count on in memory, so another insert into Files before the held rows
    // are written could take a FileID already handed out. With seq 41 and a highest FileID of 45
    // the first new row gets 46. A table never used gives 1, so 0 is free to mean not read yet.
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
    // Tested after the call's rows are all in, so a batch can pass 65536: 65530 held and 10 added
    // write 65540.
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
        // next() is told how many rows are left, and rows() then says how many the statement it
        // gave takes; done moves on by that count.
        CatalogStatements::RowStatement &insert = m_insert.next(rows.size() - done);
        const qsizetype count = m_insert.rows();
        for (qsizetype at = 0; at < count; ++at) {
            const NewRow &row = rows.at(done + at);
            // The parameter of the row's ID; a given FileID sits one before it. For the third row
            // of a statement (at = 2), 7 columns put FileID at 14, ID at 15 and BadSectors at 20;
            // 6 columns put ID at 12 and BadSectors at 17.
            const int column = int(at) * columns + first;
            if (m_givesIds) {
                insert.bind(column - 1, row.FileID);
            }
            insert.bind(column, row.ID);
            insert.bind(column + 1, row.FilePath);
            insert.bind(column + 2, row.FileName);
            insert.bind(column + 3, row.FileSize);
            // Binds the digits without building a QString. Both branches must store the text
            // fileTimeStamp() gives, since markFound() compares the column with it in a later
            // update.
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

// One pass fills m_byFolder, which then serves folderPaths() and inFolder(), and m_marks, from
// which finish() learns what was missed. Neither is kept apart by disk, so a second disk read into
// the same object would mix with the first.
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
    // take() also removes the entry, so what is left in m_marks at finish() was not found. Without
    // an entry, as when readMarks() was not called, it gives false and the mark is written.
    const bool marked = m_marks.take(row.FileID);
    const QString stampText = fileTimeStamp(stamp);
    if (row.FilePath == filePath && row.FileName == fileName && row.FileSize == size && row.TimeStamp == stampText) {
        if (marked) {
            return; // nothing of the row changes
        }
        // Nothing of the row changes but the mark: marked with others in one statement.
        m_seen.append(row.FileID);
        // Full groups go out at once: of 1203 such rows, 500 and another 500 are written here and
        // the last 203 by finish().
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
    // True means the table still says found; rows read as unmarked hold 0 already and need no
    // write.
    for (auto row = m_marks.cbegin(); row != m_marks.cend(); ++row) {
        if (row.value()) {
            notFound.append(row.key());
        }
    }
    mark(notFound, false);
    m_marks.clear();
}

// Groups of 500 reuse m_markChunk, a remainder gets a statement of its own size, and an empty list
// runs nothing.
void FileRows::mark(const QList<qint64> &fileIds, bool found)
{
    setFor(m_catalog, m_markChunk, "FoundOnUpdate", fileIds, found ? 1 : 0);
}
