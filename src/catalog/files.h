#pragma once

#include "catalog/namematch.h"
#include "catalog/records.h"
#include "catalog/statements.h"
#include "platform/medium.h"

#include <QHash>
#include <QSqlQuery>

#include <array>
#include <memory>
#include <optional>

class Catalog;

// The statements of the Files table. Catalog's files(), fileIds(), filesWithIds(), addFile() and
// setFileDescription() are defined here too. Failures throw CatalogError.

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
        QString FilePath;
        QString FileName;
        bool ZipInfo = false;
        qint64 FileSize = 0;
        QString TimeStamp; // as the row holds it
    };

    // The rows one folder's files listed now are found in, each file's row by NameMatch's rule:
    // the row of exactly its folder and name, else the first added of those whose folder and
    // name differ from it only in letter case.
    class Folder final
    {
    public:
        // The row of a listed file; nothing when the file is new.
        std::optional<Found> take(const QString &fileName);

    private:
        friend class FileRows;
        Folder(const QString &filePath, const QHash<qint64, Found> &rows, const NameMatch &match);

        QString m_filePath;
        QHash<qint64, Found> m_rows;
        NameMatch m_match;
    };

    // Every FilePath the disk's rows hold: after readMarks(), of the rows it read, not read again.
    QStringList folderPaths(qint64 diskId);
    // The disk's rows with exactly this FilePath or one of otherPaths (the folder as the catalog
    // holds it in other letter cases), to find the files listed there now, fileNames, again.
    Folder inFolder(qint64 diskId, const QString &filePath, const QStringList &otherPaths,
                    const QStringList &fileNames);
    // How many new rows a walk hands insertNew() at a time, added by one statement.
    qsizetype rowsAtOnce() const { return m_insert.rowsAtOnce(); }
    // Adds the rows of files of one folder met for the first time (marked found, with the count of
    // sectors their dump read badly, without note or ZIP entries), in their order, and returns
    // their FileIDs in that order, one after another from the table's counter. On a catalog file
    // the rows are held and go in later in name order, the order of the name indexes, so that the
    // inserts of a batch meet the indexes' pages one after another instead of all over them: by
    // writeNew(), at the latest by finish().
    QList<qint64> insertNew(qint64 diskId, const QString &filePath, const QList<const MediumEntry *> &files);
    // Writes the rows insertNew() holds: before a statement that needs them in the table.
    void writeNew();
    // For an update, before the walk: the disk's rows and the marks (FoundOnUpdate) they hold now,
    // read in one go; inFolder() then finds a folder's rows among them (less a row that markFound()
    // moved to another folder or name) rather than asking the catalog for each folder.
    // A row found again that holds the mark and keeps its folder, name, size and time stamp is then
    // not written at all, and finish() marks the rows the walk did not find not found: a walk of
    // an unchanged diskette writes nothing.
    void readMarks(qint64 diskId);
    // FoundOnUpdate := True, with the time stamp and size the medium gives now; a row found in
    // another letter case takes the folder and name as they are listed now.
    // A row whose folder, name, size and time stamp stay as they are only takes the mark, together
    // with others in one statement (none when readMarks() found it marked): finish() writes the
    // last of those marks.
    void markFound(const Found &row, const QString &filePath, const QString &fileName, const QDateTime &stamp,
                   qint64 size);
    // Writes the new rows and the marks markFound() still holds and, after readMarks(), FoundOnUpdate := False for
    // the rows read there that were marked and not found again; the walk's last step before its
    // transaction ends.
    void finish();

private:
    // FoundOnUpdate := found for the rows.
    void mark(const QList<qint64> &fileIds, bool found);
    // A new row held by insertNew(), with the FileID it was given.
    struct NewRow
    {
        qint64 FileID = 0;
        qint64 ID = 0;
        QString FilePath;
        QString FileName;
        qint64 FileSize = 0;
        QDateTime modified;
        int BadSectors = 0;
    };
    // Inserts the rows, their FileIDs given or, on a server, from its sequence, appended to
    // fileIds there.
    void insertRows(const QList<NewRow> &rows, QList<qint64> *fileIds);
    // The rows held past this many go in at once: the sorted batch's locality grows with it,
    // the memory it holds too.
    static constexpr qsizetype heldRowsAtMost = 1 << 16;

    QSqlQuery m_folderPaths;
    CatalogStatements::RowStatement m_inFolder;
    // On a catalog file the walk gives the FileIDs itself, from the table's counter, and holds
    // the new rows (see insertNew()); m_nextFileId is 0 until the first new row reads the counter.
    // A server's sequence numbers the rows it is given.
    bool m_givesIds;
    CatalogStatements::RowsInsert m_insert;
    qint64 m_nextFileId = 0;
    QList<NewRow> m_held;
    QSqlQuery m_markFound;
    QSqlQuery m_rename;
    CatalogStatements::RowStatement m_markChunk;
    CatalogStatements::RowStatement m_marksOfDisk;
    Catalog &m_catalog;
    QList<qint64> m_seen;
    // The marks readMarks() read, of the rows not found again yet.
    QHash<qint64, bool> m_marks;
    // The rows readMarks() read, by the folder they are in, each folder's in the order they were
    // added; m_readAll once it has read them.
    QHash<QString, QList<Found>> m_byFolder;
    bool m_readAll = false;
};

// A time stamp as the TimeStamp column holds it: local time, "yyyy-MM-dd HH:mm:ss".
QString fileTimeStamp(const QDateTime &stamp);

// What the update compares of a disk's Files rows, in the order they were added.
struct FileStamp
{
    QString FilePath;
    QString FileName;
    qint64 FileSize = 0;
    QString TimeStamp; // as the row holds it
    qint64 FileID = 0;
};
QList<FileStamp> fileStamps(const Catalog &catalog, qint64 diskId);

// Records how many sectors of the file's data its dump read with an error or not at all; a row
// that holds that count already is not written.
void setBadSectors(Catalog &catalog, qint64 fileId, int badSectors);
// Sets the Files row's ZipInfo flag: whether its archive's entries are logged.
void setZipInfo(Catalog &catalog, qint64 fileId, bool logged);
// The same, ZipInfo := 1, for the archives of a walk that logs many: kept, and written many in one
// statement when as many are kept as one takes and at flush().
class ZipInfoFlags final
{
    Q_DISABLE_COPY_MOVE(ZipInfoFlags)

public:
    explicit ZipInfoFlags(Catalog &catalog);
    void setLogged(qint64 fileId);
    void flush();

private:
    Catalog &m_catalog;
    CatalogStatements::RowStatement m_chunk;
    QList<qint64> m_logged;
};

// The update of one disk marks its rows (FileRows), then sweeps those its diskette no longer
// holds. Every statement is limited to the disk's own rows.
// FoundOnUpdate := True, all else as it is, for the disk's rows in the folder filePath (exactly,
// "A:\GAMES\"), or with a fileName only for the rows of that name there: the rows of a part of
// the diskette the update could not read.
void markFilesKept(Catalog &catalog, qint64 diskId, const QString &filePath, const QString &fileName = QString());
// Removes the disk's Files rows still marked not found. Their ZipInfo rows stay, joined to no file.
void sweepFilesNotFound(Catalog &catalog, qint64 diskId);

// Removes every Files row of the disk, a step of deleteDisk(): on its own it would leave the
// archives' ZipInfo rows joined to no file.
void deleteFilesOfDisk(Catalog &catalog, qint64 diskId);

qint64 countFiles(const Catalog &catalog);
// The sum of the sizes of each disk's files, by the disk's ID; a disk without files is absent.
QHash<qint64, qint64> fileBytesOfDisks(const Catalog &catalog);

// Whether the file's row holds a note.
bool fileHasNote(const Catalog &catalog, qint64 fileId);
// Sets the file's note when its row holds none; a note it holds, typed or offered before, stays.
void offerFileNote(Catalog &catalog, qint64 fileId, const QString &note);
