#include "views/fileview.h"

#include "catalog/notes.h"

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"
#include "views/displayformats.h"

namespace {

// Rows read in one query: a few screens of a grid.
constexpr int pageSize = 256;

} // namespace

FileView::FileView(QObject *parent)
    : CatalogView({"File", "File Date", "File Time", "File Size"}, parent)
{}

QVariant FileView::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == 3) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const FileRecord *file = nullptr;
    try {
        file = &at(index.row());
    } catch (const CatalogError &) {
        // A grid asks while painting; the row shows empty and is asked for again later.
        return {};
    }
    switch (index.column()) {
    case 0:
        return QString(file->FilePath + file->FileName);
    case 1:
        return DisplayFormats::shortDate(file->TimeStamp);
    case 2:
        return DisplayFormats::shortTime(file->TimeStamp);
    default:
        return DisplayFormats::count(file->FileSize);
    }
}

void FileView::load(Catalog *catalog)
{
    m_pages.clear();
    m_ids = catalog ? catalog->fileIds(m_diskId, m_order) : QList<qint64>();
    m_pages.resize((m_ids.size() + pageSize - 1) / pageSize);
    if (!m_ids.isEmpty()) {
        // The first row becomes current: read its page now, so a failure is the refresh's.
        record(0);
    }
}

FileRecord &FileView::record(int row) const
{
    std::unique_ptr<Page> &page = m_pages.at(row / pageSize);
    if (!page) {
        if (!catalog()) {
            throw CatalogError(QStringLiteral("The catalog is not open"));
        }
        page =
            std::make_unique<Page>(catalog()->filesInOrder(m_ids.mid(qsizetype(row / pageSize) * pageSize, pageSize)));
    }
    return (*page)[row % pageSize];
}

NoteSave FileView::storeDescription(Catalog &catalog, int row, const QString &text)
{
    FileRecord &file = record(row);
    const NoteSave save = saveNote(catalog, NoteField::File, file.FileID, file.FileDesc, text);
    file.FileDesc = save.current;
    return save;
}

void FileView::reread(int row)
{
    FileRecord &file = record(row);
    const qint64 id = file.FileID;
    const QList<FileRecord> fresh = catalog()->filesWithIds({id});
    // A row deleted meanwhile reads as a record with only its FileID, as on a page read.
    file = fresh.isEmpty() ? FileRecord() : fresh.constFirst();
    file.FileID = id;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}
