#include "search/searchresultmodel.h"

#include "search/casefold.h"

#include <algorithm>
#include <array>
#include <vector>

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

// Negative, zero or positive as a's line sorts before, with or after b's, letter case ignored.
int compareLines(const SearchHit &a, const SearchHit &b)
{
    const LineText left(a);
    const LineText right(b);
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char32_t l = foldedCase(left.at(i).unicode());
        const char32_t r = foldedCase(right.at(i).unicode());
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    return left.size() < right.size() ? -1 : left.size() > right.size() ? 1 : 0;
}

// A hit's place in the sorting: the first eight characters of its line, case-folded, sixteen bits
// each, so that comparing the numbers compares the characters.
struct Place
{
    std::array<quint64, 2> prefix;
    qsizetype hit;
};

Place placeOf(const SearchHit &hit, qsizetype index)
{
    const LineText line(hit);
    Place place{{0, 0}, index};
    for (qsizetype i = 0; i < 8; ++i) {
        const quint64 unit = i < line.size() ? quint16(foldedCase(line.at(i).unicode())) : 0;
        place.prefix[i / 4] = (place.prefix[i / 4] << 16) | unit;
    }
    return place;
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
    // The hits stay where they are while their places are sorted, by the first characters of
    // their lines first, which settles almost every comparison without reading the hits; equal
    // lines keep the order they were found in.
    std::vector<Place> places;
    places.reserve(hits.size());
    for (qsizetype i = 0; i < hits.size(); ++i) {
        places.push_back(placeOf(hits.at(i), i));
    }
    std::sort(places.begin(), places.end(), [&hits](const Place &a, const Place &b) {
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        const int compared = compareLines(hits.at(a.hit), hits.at(b.hit));
        return compared != 0 ? compared < 0 : a.hit < b.hit;
    });
    QList<SearchHit> sorted;
    sorted.reserve(hits.size());
    for (const Place &place : places) {
        sorted.append(std::move(hits[place.hit]));
    }
    beginResetModel();
    m_hits = std::move(sorted);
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
