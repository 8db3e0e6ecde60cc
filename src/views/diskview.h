#pragma once

#include "catalog/records.h"
#include "views/catalogview.h"

#include <QList>

// The disk view (DiskData): every DISKS row in the chosen order.
class DiskView final : public CatalogView
{
    Q_OBJECT

public:
    explicit DiskView(QObject *parent = nullptr);

    DiskOrder order() const { return m_order; }
    void setOrder(DiskOrder order) { m_order = order; }

    // The current row; only valid while currentRow() >= 0.
    const DiskRecord &current() const { return m_rows.at(currentRow()); }
    const DiskRecord &at(int row) const { return m_rows.at(row); }
    // The row of the disk with this ID; -1 when the view does not hold it.
    int rowOf(qint64 diskId) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    int rows() const override { return static_cast<int>(m_rows.size()); }
    void load(Catalog *catalog) override;
    QString storedDescription(int row) const override { return m_rows.at(row).Description; }
    NoteSave storeDescription(Catalog &catalog, int row, const QString &text) override;

private:
    DiskOrder m_order = DiskOrder::DiskName;
    QList<DiskRecord> m_rows;
};
