#pragma once

#include "catalog/records.h"
#include "views/catalogview.h"

#include <QList>

// The ZIP details window's data source (ZipData): the recorded entries of one archive in the
// engine's order, six columns, and the current entry's comment as the bound description.
class ZipEntryView final : public CatalogView
{
    Q_OBJECT

public:
    explicit ZipEntryView(QObject *parent = nullptr);

    // The record source: the entries of the archive with this FileID.
    void setArchive(qint64 fileId) { m_fileId = fileId; }

    const ZipEntryRecord &at(int row) const { return m_rows.at(row); }
    // The row of the entry with this ItemID; -1 when the view does not hold it.
    int rowOf(qint64 itemId) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    int rows() const override { return static_cast<int>(m_rows.size()); }
    void load(Catalog *catalog) override;
    QString storedDescription(int row) const override { return m_rows.at(row).ItemComments; }
    NoteSave storeDescription(Catalog &catalog, int row, const QString &text) override;

private:
    qint64 m_fileId = 0;
    QList<ZipEntryRecord> m_rows;
};
