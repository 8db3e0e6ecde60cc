/*
 * Shows disk records as a four-column table held wholly in memory. load() replaces the list in the
 * chosen order, so a new order shows only after a refresh, and saved notes are copied back into
 * the list.
 */
#include "views/diskview.h"

#include "catalog/notes.h"

#include "catalog/catalog.h"
#include "views/displayformats.h"

DiskView::DiskView(QObject *parent)
    : CatalogView({"Disk Title", "Format", "Capacity", "Space Available"}, parent)
{}

QVariant DiskView::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    // checkIndex() has already ruled out rows and columns outside the table, so default is column
    // 3.
    const DiskRecord &disk = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        return disk.DiskName;
    case 1:
        return disk.Format;
    case 2:
        return disk.Capacity;
    default:
        return DisplayFormats::kilobytes(disk.SpaceAvailable);
    }
}

int DiskView::rowOf(qint64 diskId) const
{
    for (int row = 0; row < rows(); ++row) {
        if (m_rows.at(row).ID == diskId) {
            return row;
        }
    }
    return -1;
}

void DiskView::load(Catalog *catalog)
{
    m_rows = catalog ? catalog->disks(m_order) : QList<DiskRecord>();
}

NoteSave DiskView::storeDescription(Catalog &catalog, int row, const QString &text)
{
    DiskRecord &disk = m_rows[row];
    const NoteSave save = saveNote(catalog, NoteField::Disk, disk.ID, disk.Description, text);
    // On a conflict this is the other user's note, and the next attempt compares against it.
    disk.Description = save.current;
    return save;
}
