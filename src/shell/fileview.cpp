/*
 * Serves the file grid from m_rows, a list of records held in memory. setSource() just stores the
 * disk and order, and load() is where the catalog is queried with them, replacing the whole list.
 */
#include "fileview.h"

#include "catalog.h"
#include "displayformats.h"

FileView::FileView(QObject *parent)
    : CatalogView({"File", "File Date", "File Time", "File Size (Kb)"}, parent)
{}

QVariant FileView::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const FileRecord &file = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole && index.column() == 3) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case 0:
        // Joined without a separator, so FilePath has to end in its own.
        return QString(file.FilePath + file.FileName);
    case 1:
        return DisplayFormats::shortDate(file.TimeStamp);
    case 2:
        return DisplayFormats::shortTime(file.TimeStamp);
    default:
        return DisplayFormats::count(file.FileSize);
    }
}

void FileView::load(Catalog *catalog)
{
    m_rows = catalog ? catalog->files(m_diskId, m_order) : QList<FileRecord>();
}

void FileView::storeDescription(Catalog &catalog, int row, const QString &text)
{
    // The catalog is written first: should that throw, the row in memory keeps its old text.
    catalog.setFileDescription(m_rows.at(row).FileID, text);
    m_rows[row].FileDesc = text;
}
