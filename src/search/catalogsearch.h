#pragma once

#include "search/indexquery.h"
#include "search/searchhits.h"

#include <QString>

#include <memory>

class Catalog;

// What the user searches in: the notes (file descriptions and entry comments, the text anywhere
// in them) or the names (of files and archive entries, the whole name like the pattern).
enum class SearchField { Description, Name };

struct SearchRequest
{
    QString text;
    SearchField field = SearchField::Description;
};

// How the rows are found: on a catalog with the search index, a name search whose pattern begins
// with characters the index knows (three, or fewer where nothing else narrows) reads a range of
// the name index; otherwise the rows are narrowed by the search index where the pattern has a run
// of at least three characters it knows, or found by reading every row. All find the same hits;
// the scan is there to be compared with.
enum class SearchMethod { Best, Scan };

// The pattern a request is matched with: the text as typed for a name search, the text between
// two "*" for a description search.
QString likePatternOf(const SearchRequest &request);

// The hits of one search, read a part at a time: the file hits, then the entry hits, each in the
// order of their rows. The pattern reaches the engine as a bound value. On a catalog file, large
// searches are read by a few threads on connections of their own while the reader is there, each
// seeing the catalog as last committed (the catalog's own connection reads when it is inside a
// transaction); on a server, the reader holds its statements open on the catalog's connection
// until it is done or goes away. Throws CatalogError when the engine fails.
class HitReader final
{
    Q_DISABLE_COPY_MOVE(HitReader)

public:
    HitReader(const Catalog &catalog, const SearchRequest &request, SearchMethod method = SearchMethod::Best);
    ~HitReader();

    // Adds up to most further hits to hits; false once there are no more.
    bool read(SearchHits &hits, qsizetype most);
    bool done() const;

private:
    struct Statements;
    std::unique_ptr<Statements> m_statements;
};

// Every hit at once.
SearchHits findHits(const Catalog &catalog, const SearchRequest &request, SearchMethod method = SearchMethod::Best);

// Whether the hit's rows are still in the catalog: the file on its disk, or the entry in its
// archive on its disk.
bool hitExists(const Catalog &catalog, const SearchHit &hit);
