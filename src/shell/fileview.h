#pragma once

#include "catalogview.h"
#include "records.h"

#include <QList>

#include <optional>

// The file view (FileData): the Files rows of one disk (or of every disk) in the chosen order.
class FileView final : public CatalogView
{
    Q_OBJECT

public:
    explicit FileView(QObject *parent = nullptr);

    std::optional<qint64> diskId() const { return m_diskId; }
    FileOrder order() const { return m_order; }
    // The record source: the disk whose files are shown (none: every file) and their order.
    void setSource(std::optional<qint64> diskId, FileOrder order)
    {
        m_diskId = diskId;
        m_order = order;
    }

    const FileRecord &current() const { return m_rows.at(currentRow()); }
    const FileRecord &at(int row) const { return m_rows.at(row); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    int rows() const override { return static_cast<int>(m_rows.size()); }
    void load(Catalog *catalog) override;
    QString storedDescription(int row) const override { return m_rows.at(row).FileDesc; }
    void storeDescription(Catalog &catalog, int row, const QString &text) override;

private:
    std::optional<qint64> m_diskId;
    FileOrder m_order = FileOrder::Natural;
    QList<FileRecord> m_rows;
};
