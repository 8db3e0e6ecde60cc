#pragma once

#include <QString>

#include <memory>

class Catalog;
class Drives;
class LoggingProgress;
class Medium;
class MessageBox;

// Brings the ZipInfo rows of one archive up to date with its directory (a ZIP's central directory,
// or the headers of an archive of another format): entries not yet
// recorded are added, entries whose date, uncompressed size or CRC changed are rewritten, the others
// only marked as found, and rows of entries that left the archive are removed; the archive's
// Files row then gets ZipInfo := True. The archive is folderPath + fileName ("A:\GAMES\" and
// "DOOM.ZIP", as Files holds them) and fileId its Files row.
//
// All catalog work is one transaction. When the reader fails, the failure is shown (title "Error";
// an archive that cannot be read is named, with the system's reason) and the catalog stays as it
// was; so it does for an archive that reports no entries, and for a diskette of a spanned archive
// but the last, which is named as such, its entries being listed on the last (title "Spanned
// archive"). Returns whether the entries were logged. Throws CatalogError when the engine fails.
// With progress, the archive and its entries are counted there; a cancel throws LoggingCancelled,
// with the archive's rows as they were.
bool LogZipEntries(Catalog &catalog, Drives &drives, MessageBox &messages, const QString &folderPath,
                   const QString &fileName, qint64 fileId, LoggingProgress *progress = nullptr);

// Whether an archive's Files row may already have entries: not when the walk has just added it,
// as a FileID is never given again, so there is nothing to look at or sweep.
enum class ArchiveRow { Recorded, New };

// The ZIP logger of one walk, which logs the archives it meets as LogZipEntries does, at the pace
// of the medium: each archive is read from the medium being walked, which has just listed it (it
// is not looked for again), and the rows are written through statements prepared once for every
// archive of the walk, in the walk's transaction: a failure or a cancel there undoes the walk
// whole, so an archive needs none of its own.
class WalkZipLogger final
{
    Q_DISABLE_COPY_MOVE(WalkZipLogger)

public:
    WalkZipLogger(Catalog &catalog, MessageBox &messages, LoggingProgress &progress);
    ~WalkZipLogger();

    // Logs the archive the walk listed in folderPath ("A:\GAMES\") as fileName, of Files row fileId.
    bool log(Medium &medium, const QString &folderPath, const QString &fileName, qint64 fileId, ArchiveRow archiveRow);
    // Writes what the archives logged keep to be written many at once; the walk's step before its
    // transaction ends.
    void finish();

private:
    struct Statements;

    Catalog &m_catalog;
    MessageBox &m_messages;
    LoggingProgress &m_progress;
    std::unique_ptr<Statements> m_statements; // prepared when the first archive is read
};

// The name an entry is recorded under: its last 13 characters in lower case, without the folders
// those hold, separated by "/" or "\" ("A/B/C/LONGFILENAME1.DOC" gives "filename1.doc", "SUBDIR/"
// the empty name).
QString shortZipName(const QString &entryName);
// "None", "Shrunk", "Reduced", "Imploded", "Tokenized", "Deflated" or "Unknown".
QString zipMethodName(int method);
