#pragma once

#include <QList>
#include <QString>

class Catalog;

// What the user searches in: the notes (file descriptions and entry comments, the text anywhere
// in them) or the names (of files and archive entries, the whole name like the pattern).
enum class SearchField { Description, Name };

struct SearchRequest
{
    QString text;
    SearchField field = SearchField::Description;
};

// One hit and the rows it stands for: a file (FileID on disk ID), or an archive entry (ItemID
// inside the archive FileID on disk ID). A result line is made from the names and taken back to
// its rows by the identities, so two disks of one name or a name longer than a line's column
// still lead to the right place.
struct SearchHit
{
    enum Kind : char { File, ZipEntry };

    Kind kind = File;
    // The file's or the entry's name, and where it lies: the disk's name for a file, the
    // archive's file name for an entry.
    QString name;
    QString container;
    qint64 diskId = 0;
    qint64 fileId = 0;
    qint64 itemId = 0; // entries only
};
// Moved in memory as it stands, so a growing list of a million hits copies no strings.
Q_DECLARE_TYPEINFO(SearchHit, Q_RELOCATABLE_TYPE);

// The pattern a request is matched with: the text as typed for a name search, the text between
// two "*" for a description search.
QString likePatternOf(const SearchRequest &request);

// The file hits, then the entry hits, each in the engine's order. The pattern reaches the engine
// as a bound value. Throws CatalogError when the engine fails.
QList<SearchHit> findHits(const Catalog &catalog, const SearchRequest &request);

// Whether the hit's rows are still in the catalog: the file on its disk, or the entry in its
// archive on its disk.
bool hitExists(const Catalog &catalog, const SearchHit &hit);
