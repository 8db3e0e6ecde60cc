#pragma once

#include "search/catalogsearch.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

// A hit as the results list shows it: the name filled with spaces to 12 characters (a longer
// name is left whole), TAB, "on disk " or "in file ", TAB, the disk's or the archive's name:
// "README.TXT  \ton disk \tGames 1".
QString resultLine(const SearchHit &hit);

// The results list: one line per hit, ordered by the whole text of the lines, ascending,
// ignoring letter case; of two lines that differ only in case, the one found first comes first.
// The hits stay with their lines, so a line leads back to its rows. A line is made only when it
// is shown.
//
// A search that hits many rows shows its first hits at once, in order among themselves, while the
// rest are read a part at a time whenever the program has nothing else to do; once all are read,
// the list holds every hit in order (a reset of the model) and finished() is signalled.
class SearchResultModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchResultModel)

public:
    explicit SearchResultModel(QObject *parent = nullptr);
    ~SearchResultModel() override;

    void clear();
    // Replaces the lines with those of the hits, and of the hits rest has still to read.
    void setHits(SearchHits hits, std::unique_ptr<HitReader> rest = {});
    // Whether hits are still being read, and reading all of them now. Throws CatalogError when
    // the engine fails.
    bool reading() const { return m_rest != nullptr; }
    void readAll();

    SearchHit hit(int row) const { return m_hits.at(m_order.at(row)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void finished();
    // The engine failed while the rest was read; the hits read so far stay.
    void failed(const QString &text);

private:
    void readMore();
    void finishReading();
    void sortLines();

    SearchHits m_hits;
    std::vector<quint32> m_order; // the hits' numbers in the order of their lines
    std::unique_ptr<HitReader> m_rest;
    bool m_readScheduled = false;
};
