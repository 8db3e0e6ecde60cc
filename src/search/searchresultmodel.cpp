/*
 * Maps list rows to hits through a vector of hit numbers, so reordering the list moves no hit.
 * setHits shows the first hits and posts readMore to the event loop; each step appends to m_hits
 * while m_order, and with it the row count, stays as it was until finishReading orders all hits
 * anew. sort finishes any pending reading first, then has orderedBy build a new order from the
 * line order. Changes of order go through showInOrder, which also drops the cached detail pages,
 * since these are laid out by row.
 */
#include "search/searchresultmodel.h"

#include "catalog/catalog.h"
#include "catalog/catalogerror.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <span>

namespace {

// Hits read in one step while the rest are read: a few milliseconds' work.
constexpr qsizetype hitsPerStep = 20000;
// Rows whose details are read in one go when shown: a few screens of the list.
constexpr qsizetype pageSize = 256;
// Hits whose details are read in one go for a sort by them.
constexpr qsizetype sortedPerRead = 4096;

} // namespace

SearchResultModel::SearchResultModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

SearchResultModel::~SearchResultModel() = default;

void SearchResultModel::clear()
{
    // Also drops a reader still at work and the catalog pointer, and signals finished() as setHits
    // does without a reader.
    setHits({});
}

void SearchResultModel::setHits(SearchHits hits, std::unique_ptr<HitReader> rest, const Catalog *catalog)
{
    m_hits = std::move(hits);
    m_rest = std::move(rest);
    m_catalog = catalog;
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    m_lines.clear();
    showInOrder(lineOrder(m_hits));
    // At most one readMore call is queued at a time. One left over from earlier hits takes up the
    // new reader, so a second is not posted.
    if (m_rest && !m_readScheduled) {
        m_readScheduled = true;
        QMetaObject::invokeMethod(this, &SearchResultModel::readMore, Qt::QueuedConnection);
    } else if (!m_rest) {
        Q_EMIT finished();
    }
}

void SearchResultModel::setCatalog(const Catalog *catalog)
{
    m_catalog = catalog;
    // The rows stay, and with them the selection of a list that shows them.
    for (std::unique_ptr<Page> &page : m_pages) {
        page.reset();
    }
    if (!m_order.empty()) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    }
}

void SearchResultModel::readMore()
{
    m_readScheduled = false;
    // The hits may have been replaced, or read to the end by readAll, since this call was queued.
    if (!m_rest) {
        return;
    }
    try {
        if (m_rest->read(m_hits, hitsPerStep)) {
            m_readScheduled = true;
            QMetaObject::invokeMethod(this, &SearchResultModel::readMore, Qt::QueuedConnection);
            return;
        }
        finishReading();
        return;
    } catch (const CatalogError &error) {
        Q_EMIT failed(error.text());
    }
    // The hits read so far, in the order of their lines.
    m_rest.reset();
    // Falls back to the line order, which needs no catalog; finished() then follows failed().
    m_sortColumn = -1;
    finishReading();
}

void SearchResultModel::readAll()
{
    if (!m_rest) {
        return;
    }
    while (m_rest->read(m_hits, hitsPerStep)) {
    }
    finishReading();
}

void SearchResultModel::finishReading()
{
    m_rest.reset();
    if (m_sortColumn < 0) {
        m_lines.clear();
        showInOrder(lineOrder(m_hits));
    } else {
        m_lines = lineOrder(m_hits);
        showInOrder(orderedBy(m_sortColumn, m_sortOrder));
    }
    Q_EMIT finished();
}

void SearchResultModel::sort(int column, Qt::SortOrder order)
{
    if (column >= ColumnCount) {
        return;
    }
    if (m_rest) {
        m_sortColumn = -1;
        readAll();
    }
    if (m_sortColumn < 0) {
        // m_order is the line order here, also after readAll, and is copied before a column's
        // order replaces it. If orderedBy then throws, the rows, m_sortColumn and m_sortOrder stay
        // as they are.
        m_lines = m_order;
    }
    std::vector<quint32> sorted = column < 0 ? std::move(m_lines) : orderedBy(column, order);
    if (column < 0) {
        m_lines.clear();
    }
    m_sortColumn = column;
    m_sortOrder = order;
    showInOrder(std::move(sorted));
}

// Sorts a copy of the line order with a stable sort, so hits equal in the column stay in line
// order. Descending swaps the comparison instead of reversing the result, which keeps that true
// both ways. m_lines must therefore hold the line order before the call.
std::vector<quint32> SearchResultModel::orderedBy(int column, Qt::SortOrder order) const
{
    std::vector<quint32> sorted = m_lines;
    const bool descending = order == Qt::DescendingOrder;
    if (column == Name) {
        std::stable_sort(sorted.begin(), sorted.end(), [this, descending](quint32 a, quint32 b) {
            const int compared = m_hits.name(a).compare(m_hits.name(b), Qt::CaseInsensitive);
            return descending ? compared > 0 : compared < 0;
        });
        return sorted;
    }
    // One number for each hit that orders the hits by the column: a rank for a text.
    std::vector<qint64> keys(m_hits.size(), std::numeric_limits<qint64>::min());
    TextRanks texts;
    const bool text = column == Folder || column == Disk || column == Archive;
    const auto needCatalog = [this] {
        if (!m_catalog) {
            throw CatalogError(QStringLiteral("The catalog is not open"));
        }
        return m_catalog;
    };
    if (column == Archive) {
        for (qsizetype hit = 0; hit < m_hits.size(); ++hit) {
            keys[hit] = texts.add(m_hits.kind(hit) == SearchHit::ZipEntry ? m_hits.container(hit) : QStringView());
        }
    } else if (column == Disk) {
        QHash<qint64, QString> disks;
        for (const DiskRecord &disk : needCatalog()->disks(DiskOrder::DiskName)) {
            disks.insert(disk.ID, disk.DiskName);
        }
        for (qsizetype hit = 0; hit < m_hits.size(); ++hit) {
            // An entry's container is its archive, so its disk's name is looked up by ID; an ID
            // the catalog lacks gives an empty name.
            keys[hit] =
                texts.add(m_hits.kind(hit) == SearchHit::File ? m_hits.container(hit)
                                                              : QStringView(disks.value(m_hits.at(hit).diskId)));
        }
    } else {
        std::vector<quint32> numbers(sortedPerRead);
        // Keys are indexed by hit number, not by row. Of 5000 hits the second round has first 4096
        // and count 904, so numbers holds 4096 to 4999 and read.at(0) belongs to hit 4096.
        for (qsizetype first = 0; first < m_hits.size(); first += sortedPerRead) {
            const qsizetype count = std::min(sortedPerRead, m_hits.size() - first);
            for (qsizetype i = 0; i < count; ++i) {
                numbers[i] = quint32(first + i);
            }
            const QList<HitDetails> read =
                readHitDetails(*needCatalog(), m_hits, std::span(numbers.data(), std::size_t(count)));
            for (qsizetype i = 0; i < count; ++i) {
                const HitDetails &details = read.at(i);
                if (column == Folder) {
                    keys[first + i] = texts.add(details.folder);
                } else if (column == Size && details.found) {
                    // Hits without a size or date keep the smallest number: they come first
                    // ascending, before a size of 0, and last descending.
                    keys[first + i] = details.size;
                } else if (column == Date && !details.stamp.isEmpty()) {
                    keys[first + i] = stampDigits(details.stamp);
                }
            }
        }
    }
    // Until here the keys hold the numbers from add, which serve as indexes into the ranks.
    if (text) {
        const std::vector<qint64> ranks = texts.ranks();
        for (qint64 &key : keys) {
            key = ranks[std::size_t(key)];
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(), [&keys, descending](quint32 a, quint32 b) {
        return descending ? keys[b] < keys[a] : keys[a] < keys[b];
    });
    return sorted;
}

void SearchResultModel::showInOrder(std::vector<quint32> order)
{
    beginResetModel();
    m_order = std::move(order);
    m_pages.clear();
    // Rounded up, so a last page that is not full counts: 257 rows need 2 pages, 256 need 1, none
    // need 0. The pages start null and are filled by details.
    m_pages.resize((m_order.size() + pageSize - 1) / pageSize);
    endResetModel();
}

// Fills the row's page on first use. Of 300 rows, row 270 lies in page 1, which starts at row 256
// and holds 44; the row is its item 14. When the read throws, the page stays null and the next
// call tries again. The reference holds until the pages are dropped.
const HitDetails &SearchResultModel::details(int row) const
{
    std::unique_ptr<Page> &page = m_pages.at(row / pageSize);
    if (!page) {
        const qsizetype first = qsizetype(row / pageSize) * pageSize;
        const qsizetype count = std::min<qsizetype>(pageSize, qsizetype(m_order.size()) - first);
        page = std::make_unique<Page>(
            m_catalog ? readHitDetails(*m_catalog, m_hits, std::span(m_order.data() + first, std::size_t(count)))
                      : Page(count));
    }
    return page->at(row % pageSize);
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int SearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == Size) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    const quint32 hit = m_order.at(index.row());
    const bool file = m_hits.kind(hit) == SearchHit::File;
    switch (index.column()) {
    case Name:
        return m_hits.name(hit).toString();
    case Archive:
        return file ? QString() : m_hits.container(hit).toString();
    case Disk:
        if (file) {
            return m_hits.container(hit).toString();
        }
        // An entry's container is its archive, so its disk comes from the details below.
        break;
    default:
        break;
    }
    const HitDetails *shown = nullptr;
    try {
        shown = &details(index.row());
    } catch (const CatalogError &) {
        // A view asks while painting; the row shows empty and is asked for again later.
        return {};
    }
    if (!shown->found) {
        return {};
    }
    switch (index.column()) {
    case Folder:
        return shown->folder;
    case Size:
        return shown->size;
    case Date:
        return shown->date();
    default:
        return shown->disk;
    }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return {};
    }
    if (role == Qt::InitialSortOrderRole) {
        return Qt::AscendingOrder;
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // In the order of the Column enum, whose values index it; a new column needs its caption here.
    static const char *const captions[] = {"Name", "Folder", "Size", "Date", "Disk", "Archive"};
    return QString::fromLatin1(captions[section]);
}
