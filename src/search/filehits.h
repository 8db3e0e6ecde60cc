#pragma once

#include "catalog/enginestatement.h"
#include "search/hitsource.h"
#include "search/likepattern.h"

#include <array>

// Rows found by the index that one statement reads.
constexpr int rowsPicked = 64;

// How a search reads its rows: ranges of identities, every row; rows picked by the identities the
// search index found; or, for a name search, the names of the name and size indexes in a range of
// names, in name order (the hits' columns are all in those indexes, so no row of the table is
// read).
enum class RowsBy { Ranges, Identities, Names };

// On the catalog file: statements of the engine itself over a range of rows, rows picked by their
// identities or a range of names, each row checked with the program's own match, on one connection.
// Each statement is prepared when it is first needed: a worker that only looks up where rows lie
// prepares one of them.
class FileHitSource final : public HitSource
{
    Q_DISABLE_COPY_MOVE(FileHitSource)

public:
    FileHitSource(sqlite3 *connection, const SearchIndex::Part &files, const SearchIndex::Part &entries,
                  const QString &pattern, RowsBy rowsBy);

    // The hits of that kind read again from the start, those whose identities lie in the range.
    void restrict(SearchHit::Kind kind, qint64 from, qint64 to);
    // The same for the names from low up to high, not including high, as the name indexes compare
    // them.
    void restrict(SearchHit::Kind kind, const QString &low, const QString &high);
    // The same for up to rowsPicked rows of the given identities, in their order.
    void pick(SearchHit::Kind kind, const qint64 *identities, qsizetype count);

    // The searched text is read as the engine holds it, in UTF-8, so nothing is converted row by
    // row; a pattern that every row matches is not asked about each row.
    bool step(SearchHit::Kind kind) override;
    qint64 integer(SearchHit::Kind kind, int column) const override { return m_rows[kind].integer(column); }
    QStringView text(SearchHit::Kind kind, int column) override { return m_rows[kind].string(column, m_text); }
    std::optional<std::pair<qint64, QString>> place(SearchHit::Kind kind, qint64 key) override;

private:
    // The statement of that kind's rows, reset to be run again.
    EngineStatement &rowsOf(SearchHit::Kind kind);

    sqlite3 *m_connection;
    LikePattern m_match;
    bool m_everything;
    std::array<QString, 2> m_rowsText;       // by kind
    std::array<EngineStatement, 2> m_rows;   // by kind, once prepared
    std::array<EngineStatement, 2> m_places; // by kind, once prepared
    QString m_text;                          // the text read last
};
