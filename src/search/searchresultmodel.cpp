#include "searchresultmodel.h"

#include <algorithm>

namespace {

constexpr qsizetype nameColumn = 12;
const QString onDisk = QStringLiteral("on disk ");
const QString inFile = QStringLiteral("in file ");

// The characters of a hit's result line, read one at a time without building the line.
class LineText
{
public:
    explicit LineText(const SearchHit &hit)
        : m_hit(hit)
        , m_width(std::max(nameColumn, hit.name.size()))
        , m_kind(hit.kind == SearchHit::File ? onDisk : inFile)
    {}

    qsizetype size() const { return m_width + 2 + m_kind.size() + m_hit.container.size(); }

    QChar at(qsizetype i) const
    {
        if (i < m_hit.name.size()) {
            return m_hit.name[i];
        }
        if (i < m_width) {
            return QLatin1Char(' ');
        }
        i -= m_width;
        if (i == 0 || i == m_kind.size() + 1) {
            return QLatin1Char('\t');
        }
        return i <= m_kind.size() ? m_kind[i - 1] : m_hit.container[i - m_kind.size() - 2];
    }

private:
    const SearchHit &m_hit;
    qsizetype m_width;
    const QString &m_kind;
};

bool lineBefore(const SearchHit &a, const SearchHit &b)
{
    const LineText left(a);
    const LineText right(b);
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t l = left.at(i).toCaseFolded().unicode();
        const char16_t r = right.at(i).toCaseFolded().unicode();
        if (l != r) {
            return l < r;
        }
    }
    return left.size() < right.size();
}

} // namespace

QString resultLine(const SearchHit &hit)
{
    return hit.name.leftJustified(nameColumn) + QLatin1Char('\t') + (hit.kind == SearchHit::File ? onDisk : inFile) +
           QLatin1Char('\t') + hit.container;
}

SearchResultModel::SearchResultModel(QObject *parent)
    : QAbstractListModel(parent)
{}

void SearchResultModel::clear()
{
    beginResetModel();
    m_hits.clear();
    endResetModel();
}

void SearchResultModel::setHits(QList<SearchHit> hits)
{
    std::stable_sort(hits.begin(), hits.end(), lineBefore);
    beginResetModel();
    m_hits = std::move(hits);
    endResetModel();
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_hits.size());
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::AccessibleTextRole) ||
        !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    return resultLine(m_hits.at(index.row()));
}
