#pragma once

#include "archives/archivereaders.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class Catalog;
class Medium;
struct MediumEntry;

// Text a DOS tool wrote: UTF-8 when the bytes are valid UTF-8, code page 437 otherwise.
QString dosText(QByteArrayView bytes);

// The descriptions a DESCRIPT.ION file gives the files of its folder, one line each: the file's
// name, or a long name in double quotes ("LONG NAME WITH BLANKS.TXT"), then blanks or tabs, then
// the description. A line may end in a 0x04 byte followed by data of other tools, which is not
// part of the text, and so does a NUL and what follows it on its line. Lines end in CR LF, LF or
// CR; a name the folder holds in another letter case is found too. A line without a name or with
// an empty description gives nothing.
class FolderDescriptions final
{
public:
    FolderDescriptions() = default;
    explicit FolderDescriptions(QByteArrayView bytes);

    // The description of the file; empty when the folder's file gives none.
    QString of(const QString &fileName) const;
    bool isEmpty() const { return m_texts.isEmpty(); }

private:
    QHash<QString, QString> m_texts; // by case-folded name
};

// The text of an archive's or a disk's FILE_ID.DIZ: its lines as written, each up to a NUL, CR LF
// and CR as LF, without the blank lines and end-of-file marks that close it.
QString dizText(QByteArrayView bytes);

// The names of the side files, as DOS writes them.
inline constexpr char descriptIonName[] = "DESCRIPT.ION";
inline constexpr char fileIdDizName[] = "FILE_ID.DIZ";
// How much of a side file is read into memory: a DESCRIPT.ION of a folder of thousands of files,
// and a FILE_ID.DIZ, which is a few lines.
inline constexpr qint64 descriptIonLimit = 4 * 1024 * 1024;
inline constexpr qint64 fileIdDizLimit = 64 * 1024;
// Where an archive's FILE_ID.DIZ is looked for: among its first 32 entries and 4 MiB, where the
// tools that packed one put it, or not at all. One further in would cost unpacking a compressed
// TAR's or a solid archive's stream up to it (4 GiB of zeros pack into 4 MB), a second time when
// the walk also lists the archive's entries.
inline constexpr EntrySearchBound fileIdDizSearch{32, 4 * 1024 * 1024};

// The bytes of a side file ("DESCRIPT.ION") of a folder of the medium, by its catalog path
// ("A:\GAMES\"), up to limit, found in upper or lower case, or in any case among the folder's
// listed files; nothing when the folder holds none or it cannot be read. Such a file is often
// hidden, so the walk does not list it.
std::optional<QByteArray> readSideFile(Medium &medium, const QString &filePath, const QString &name,
                                       const QList<MediumEntry> &files, qint64 limit);

// The FILE_ID.DIZ at the top of an archive on the medium (path "GAMES/DOOM.ZIP"), its text, or
// nothing when the archive holds none within fileIdDizSearch or cannot be read (nothing is shown:
// the text is only offered). Only that entry's data is kept, in memory, and at most
// fileIdDizLimit of it.
std::optional<QString> archiveDizText(Medium &medium, const QString &path);

// What the walk does with the descriptions of the disk it reads, when the user wants them: each
// folder's DESCRIPT.ION, each archive's FILE_ID.DIZ and, where neither says anything, the comment
// the file system keeps with a file give the notes of the files they describe and whose note is
// empty, and a FILE_ID.DIZ in the root the disk's note when that is empty. A
// FILE_ID.DIZ in another folder describes the folder, which has no row to hold a note: it is left
// as a file like any other. A note the user typed is never replaced.
class DiskDescriptions final
{
public:
    DiskDescriptions(Catalog &catalog, Medium &medium, qint64 diskId, bool enabled);

    // The walk enters a folder ("A:\GAMES\") whose files it lists.
    void folderBegun(const QString &filePath, const QList<MediumEntry> &files);
    // The walk has logged a file of the folder in the row fileId; newRow when it added the row now
    // (its note then is empty); archive when its name is an archive's (isArchiveName).
    void fileLogged(qint64 fileId, const QString &fileName, bool newRow, bool archive);
    // Writes the notes found, once the walk has written its rows.
    void finish();

private:
    Catalog &m_catalog;
    Medium &m_medium;
    qint64 m_diskId;
    bool m_enabled;
    QString m_filePath;
    QString m_folder; // the folder on the medium
    FolderDescriptions m_descriptions;
    QHash<QString, QString> m_comments; // of the folder's files that have one, by name
    QList<std::pair<qint64, QString>> m_offers;
};
