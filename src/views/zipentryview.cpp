/*
 * Serves one archive's entries as a table from rows held in memory: load fills them from the
 * catalog, data turns a cell of them into text on request, and storeDescription saves a comment
 * and keeps the held row in step with it.
 */
#include "views/zipentryview.h"

#include "catalog/notes.h"

#include "catalog/archiveentries.h"
#include "platform/countformat.h"

#include <algorithm>

namespace {

// The order must match the headings given to the constructor, since the column number picks the
// case in data.
enum Column { Name, Date, Time, Compressed, Uncompressed, Method };

} // namespace

ZipEntryView::ZipEntryView(QObject *parent)
    : CatalogView({"File Name", "File Date", "File Time", "Compressed Size (Bytes)", "Uncompressed Size (Bytes)",
                   "Compression Method"},
                  parent)
{}

int ZipEntryView::rowOf(qint64 itemId) const
{
    const auto found = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                    [itemId](const ZipEntryRecord &entry) { return entry.ItemID == itemId; });
    return found == m_rows.cend() ? -1 : static_cast<int>(found - m_rows.cbegin());
}

QVariant ZipEntryView::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const int column = index.column();
    if (role == Qt::TextAlignmentRole && (column == Compressed || column == Uncompressed)) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const ZipEntryRecord &entry = m_rows.at(index.row());
    switch (column) {
    case Name:
        return entry.ItemFileName;
    case Date:
        return entry.ItemDate;
    case Time:
        return entry.ItemTime;
    case Compressed:
        return formatCount(entry.ItemCompressed);
    case Uncompressed:
        return formatCount(entry.ItemUncompressed);
    // Method has no case of its own and is answered here.
    default:
        return entry.ItemMethod;
    }
}

void ZipEntryView::load(Catalog *catalog)
{
    // A null catalog empties the view.
    m_rows = catalog ? zipEntriesOf(*catalog, m_fileId) : QList<ZipEntryRecord>();
}

NoteSave ZipEntryView::storeDescription(Catalog &catalog, int row, const QString &text)
{
    ZipEntryRecord &entry = m_rows[row];
    const NoteSave save = saveNote(catalog, NoteField::Entry, entry.ItemID, entry.ItemComments, text);
    // The held text comes from the save's result, not from the text passed in, so
    // storedDescription next returns what the save reports as current.
    entry.ItemComments = save.current;
    return save;
}
