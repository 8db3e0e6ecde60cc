#pragma once

#include "catalog/records.h"
#include "views/catalogview.h"

#include <QList>

#include <memory>
#include <optional>
#include <vector>

// The file view (FileData): the Files rows of one disk (or of every disk) in the chosen order.
// Refresh reads only the FileIDs in order; the rows themselves are read a page at a time when
// they are first asked for (a grid asks for the rows it shows), so a disk of 100,000 files
// opens and scrolls at once. A page once read is kept until the next refresh.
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

    // The current row; only valid while currentRow() >= 0.
    const FileRecord &current() const { return at(currentRow()); }
    // A row of the view; the reference stays valid until the next refresh. Throws CatalogError
    // when its page cannot be read. A row deleted from the catalog since the refresh reads as
    // a record with only its FileID.
    const FileRecord &at(int row) const { return record(row); }
    // The row of the file with this FileID; -1 when the view does not hold it.
    int rowOf(qint64 fileId) const { return static_cast<int>(m_ids.indexOf(fileId)); }
    // Reads the row again, after the catalog's row was changed elsewhere (its ZipInfo flag by the
    // ZIP logger), and tells the grid. A pending description edit stays pending. Throws
    // CatalogError.
    void reread(int row);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    int rows() const override { return static_cast<int>(m_ids.size()); }
    void load(Catalog *catalog) override;
    QString storedDescription(int row) const override { return at(row).FileDesc; }
    NoteSave storeDescription(Catalog &catalog, int row, const QString &text) override;

private:
    using Page = QList<FileRecord>;
    FileRecord &record(int row) const;

    std::optional<qint64> m_diskId;
    FileOrder m_order = FileOrder::Natural;
    QList<qint64> m_ids;
    mutable std::vector<std::unique_ptr<Page>> m_pages;
};
