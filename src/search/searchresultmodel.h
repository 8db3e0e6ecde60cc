#pragma once

#include "search/catalogsearch.h"
#include "search/hitdetails.h"
#include "search/resultorder.h"

#include <QAbstractTableModel>

#include <memory>
#include <vector>

class Catalog;

// The results list: one row per hit, first in the order of the hits' result lines (see
// resultorder.h). The hits stay with their rows, so a row leads back to its catalog rows. A
// row's name, disk and archive come from its hit; its folder, size and date (and an entry's
// disk) are read from the catalog a page of rows at a time when a row of the page is first
// shown, and kept until the order changes or the catalog is set again.
//
// A search that hits many rows shows its first hits at once, in order among themselves, while the
// rest are read a part at a time whenever the program has nothing else to do; once all are read,
// the list holds every hit in order (a reset of the model) and finished() is signalled.
class SearchResultModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchResultModel)

public:
    enum Column { Name, Folder, Size, Date, Disk, Archive, ColumnCount };

    explicit SearchResultModel(QObject *parent = nullptr);
    ~SearchResultModel() override;

    void clear();
    // Replaces the rows with those of the hits, and of the hits rest has still to read, in the
    // order of their lines; their details are read from catalog (none: they stay empty).
    void setHits(SearchHits hits, std::unique_ptr<HitReader> rest = {}, const Catalog *catalog = nullptr);
    // The catalog the details are read from from now on; the details read so far are forgotten,
    // the rows and their order stay.
    void setCatalog(const Catalog *catalog);
    // Whether hits are still being read, and reading all of them now. Throws CatalogError when
    // the engine fails.
    bool reading() const { return m_rest != nullptr; }
    void readAll();

    SearchHit hit(int row) const { return m_hits.at(m_order.at(row)); }

    // Orders the rows by a column, equal ones in the order of their lines; -1 is the order of the
    // lines itself. Reads the hits still unread first, and for the folder, the size, the date and
    // the disk, the details of every hit, a few hundred at a time. Throws CatalogError.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void finished();
    // The engine failed while the rest was read; the hits read so far stay.
    void failed(const QString &text);

private:
    using Page = QList<HitDetails>;

    void readMore();
    void finishReading();
    // The hits' numbers ordered by the column; throws CatalogError.
    std::vector<quint32> orderedBy(int column, Qt::SortOrder order) const;
    // Shows the rows in this order, their details read anew.
    void showInOrder(std::vector<quint32> order);
    const HitDetails &details(int row) const;

    SearchHits m_hits;
    std::vector<quint32> m_order; // the hits' numbers in the order shown
    // and in the order of their lines, while that is not the order shown (a long list's lines
    // are not held twice)
    std::vector<quint32> m_lines;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::unique_ptr<HitReader> m_rest;
    bool m_readScheduled = false;
    const Catalog *m_catalog = nullptr;
    mutable std::vector<std::unique_ptr<Page>> m_pages;
};
