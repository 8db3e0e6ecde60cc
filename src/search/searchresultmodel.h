#pragma once

#include "search/catalogsearch.h"

#include <QAbstractListModel>
#include <QList>

// A hit as the results list shows it: the name filled with spaces to 12 characters (a longer
// name is left whole), TAB, "on disk " or "in file ", TAB, the disk's or the archive's name:
// "README.TXT  \ton disk \tGames 1".
QString resultLine(const SearchHit &hit);

// The results list: one line per hit, ordered by the whole text of the lines, ascending,
// ignoring letter case; of two lines that differ only in case, the one found first comes first.
// The hits stay with their lines, so a line leads back to its rows.
class SearchResultModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchResultModel)

public:
    explicit SearchResultModel(QObject *parent = nullptr);

    void clear();
    // Replaces the lines with those of the hits. Sorting takes n log n comparisons of lines
    // that are never built: a search with a million hits fills the list at once.
    void setHits(QList<SearchHit> hits);

    const SearchHit &hit(int row) const { return m_hits.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<SearchHit> m_hits;
};
