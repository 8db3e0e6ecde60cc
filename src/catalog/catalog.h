#pragma once

#include "catalog/records.h"
#include "catalog/searchindex.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

class CatalogEngine;
class SideConnections;
class CatalogTransaction;
class QSqlQuery;

// A connection to one catalog, a file or a database on a PostgreSQL server (see catalogengine.h and
// serverengine.h), opened or made here, and the typed operations on its disk and
// file rows, whose statements live with their table. Every value reaches the engine as a bound
// parameter. Failures throw CatalogError with the engine's text; a catalog that
// cannot be opened or made is refused with two lines: its path and what is wrong with it in the
// user's words, then the engine's or the system's text.
class Catalog final
{
    Q_DISABLE_COPY_MOVE(Catalog)

public:
    // Opens an existing catalog. A file that is not SQLite, is damaged (cut off included), lacks a
    // table or field of the catalog, cannot be written (the file or its folder) or is held by
    // another program is refused and left as it was. A catalog made by an earlier program gains
    // the fields, indexes and search index added since, in one transaction that progress
    // follows; when that fails, the catalog is refused and left as it was. A server's catalog (a
    // postgresql:// URL) is made on first use, with notice() saying so, gains what an earlier
    // program's lacks the same way, and is refused when its database holds other tables of the
    // catalog's names.
    static std::unique_ptr<Catalog> open(const QString &path, const SearchIndex::Progress &progress = {});
    // Makes a new, empty catalog at path; refuses a path where a file already exists.
    static std::unique_ptr<Catalog> create(const QString &path);

    ~Catalog();

    QString path() const { return m_path; }
    // The connection; a server's connection lost since the last unit of work ended is made again.
    QSqlDatabase database() const;
    const CatalogEngine &engine() const { return *m_engine; }
    // What the user is told about the opening, empty for nothing ("The catalog ... was made on the
    // server.").
    QString notice() const { return m_notice; }
    // Whether the rows can be narrowed by the search index (see searchindex.h).
    bool hasSearchIndex() const { return m_searchIndex; }
    // The read-only connections to the catalog file that threads read it on beside this
    // connection, kept while the catalog is open (see enginehandle.h); made on first use, in the
    // catalog's thread.
    SideConnections &sideConnections() const;

    // The DISKS rows; these statements are in disks.cpp.
    QList<DiskRecord> disks(DiskOrder order) const;
    // Inserts a row and returns the identity the engine gave it.
    qint64 addDisk(const DiskRecord &disk);
    void setDiskDescription(qint64 diskId, const QString &description);

    // The Files rows; these statements are in files.cpp.
    // The files of one disk, or of every disk when diskId is empty.
    QList<FileRecord> files(std::optional<qint64> diskId, FileOrder order) const;
    // The FileIDs of the same rows in the same order: cheap enough for a disk of 100,000 files, so
    // a view can read the rows themselves (filesWithIds) only as they are shown.
    QList<qint64> fileIds(std::optional<qint64> diskId, FileOrder order) const;
    // The Files rows with these FileIDs, in no particular order; an ID without a row is left out.
    QList<FileRecord> filesWithIds(const QList<qint64> &ids) const;
    // The same rows in the order of ids; an ID without a row reads as a record with only its
    // FileID.
    QList<FileRecord> filesInOrder(const QList<qint64> &ids) const;
    // Inserts a row and returns the identity the engine gave it.
    qint64 addFile(const FileRecord &file);
    void setFileDescription(qint64 fileId, const QString &description);

private:
    friend class CatalogTransaction;
    enum class Mode { OpenExisting, CreateNew };
    Catalog(const QString &path, Mode mode, const SearchIndex::Progress &progress = {});

    QSqlQuery prepare(const QString &statement) const;
    void checkTables(bool creating) const;
    void checkWritable() const;
    void createTables();
    void bringUpToDate(const SearchIndex::Progress &progress);
    // Adds what a catalog made by an earlier program lacks, in the unit of work the caller holds.
    void addMissing(const SearchIndex::Progress &progress);
    // The server's side of the constructor, in serverengine.cpp.
    void openOnServer(const SearchIndex::Progress &progress);

    QString m_path;
    QString m_connection;
    std::unique_ptr<CatalogEngine> m_engine;
    QSqlDatabase m_db;
    bool m_searchIndex = false;
    QString m_notice;
    // The units of work open now (CatalogTransaction).
    int m_openWork = 0;
    mutable std::unique_ptr<SideConnections> m_sideConnections;
};
