#include "search/resultorder.h"

#include "search/casefold.h"

#include <algorithm>
#include <array>
#include <thread>

namespace {

constexpr qsizetype nameColumn = 12;
const QString onDisk = QStringLiteral("on disk ");
const QString inFile = QStringLiteral("in file ");

// The characters of a hit's result line, read one at a time without building the line.
class LineText
{
public:
    LineText(SearchHit::Kind kind, QStringView name, QStringView container)
        : m_name(name)
        , m_container(container)
        , m_width(std::max(nameColumn, name.size()))
        , m_kind(kind == SearchHit::File ? onDisk : inFile)
    {}
    LineText(const SearchHits &hits, qsizetype index)
        : LineText(hits.kind(index), hits.name(index), hits.container(index))
    {}

    qsizetype size() const { return m_width + 2 + m_kind.size() + m_container.size(); }

    QChar at(qsizetype i) const
    {
        if (i < m_name.size()) {
            return m_name[i];
        }
        if (i < m_width) {
            return QLatin1Char(' ');
        }
        i -= m_width;
        if (i == 0 || i == m_kind.size() + 1) {
            return QLatin1Char('\t');
        }
        return i <= m_kind.size() ? m_kind[i - 1] : m_container[i - m_kind.size() - 2];
    }

    QString toString() const
    {
        return m_name.toString().leftJustified(nameColumn) + QLatin1Char('\t') + m_kind + QLatin1Char('\t') +
               m_container;
    }

private:
    QStringView m_name;
    QStringView m_container;
    qsizetype m_width;
    const QString &m_kind;
};

// Negative, zero or positive as a's line sorts before, with or after b's, letter case ignored.
int compareLines(const LineText &left, const LineText &right)
{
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
    quint32 hit;
};

Place placeOf(const LineText &line, quint32 index)
{
    Place place{{0, 0}, index};
    for (qsizetype i = 0; i < 8; ++i) {
        const quint64 unit = i < line.size() ? quint16(foldedCase(line.at(i).unicode())) : 0;
        place.prefix[i / 4] = (place.prefix[i / 4] << 16) | unit;
    }
    return place;
}

// Enough hits that sorting their lines on further threads saves more than starting them costs,
// and how many threads sort them then.
constexpr qsizetype hitsSortedInParts = 100000;
constexpr qsizetype sortingThreads = 4;
// So that the two runs of every merge hold as many parts, and differ by one place at most.
static_assert((sortingThreads & (sortingThreads - 1)) == 0, "the parts are merged two by two");

} // namespace

QString resultLine(const SearchHit &hit)
{
    return LineText(hit.kind, hit.name, hit.container).toString();
}

std::vector<quint32> lineOrder(const SearchHits &hits)
{
    // The hits stay where they are while their places are sorted, by the first characters of
    // their lines first, which settles almost every comparison without reading the hits; equal
    // lines keep the order they were found in.
    const auto before = [&hits](const Place &a, const Place &b) {
        // Word by word: comparing the arrays whole calls memcmp() for the equality.
        if (a.prefix[0] != b.prefix[0]) {
            return a.prefix[0] < b.prefix[0];
        }
        if (a.prefix[1] != b.prefix[1]) {
            return a.prefix[1] < b.prefix[1];
        }
        const int compared = compareLines(LineText(hits, a.hit), LineText(hits, b.hit));
        return compared != 0 ? compared < 0 : a.hit < b.hit;
    };
    std::vector<Place> places(hits.size());
    const auto sortPart = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            places[i] = placeOf(LineText(hits, i), quint32(i));
        }
        std::sort(places.begin() + from, places.begin() + to, before);
    };
    // A long list is sorted in parts side by side, only read meanwhile, then merged two by two,
    // the merges of one round side by side too: no two places are equal, so the merged order is
    // the one sort would give.
    const qsizetype parts = hits.size() >= hitsSortedInParts ? sortingThreads : 1;
    std::vector<qsizetype> bounds;
    for (qsizetype part = 0; part <= parts; ++part) {
        bounds.push_back(hits.size() * part / parts);
    }
    const auto sideBySide = [](qsizetype count, const auto &work) {
        std::vector<std::thread> others;
        for (qsizetype at = 1; at < count; ++at) {
            others.emplace_back(work, at);
        }
        work(0);
        for (std::thread &other : others) {
            other.join();
        }
    };
    sideBySide(parts, [&](qsizetype part) { sortPart(bounds[part], bounds[part + 1]); });
    // Each merge moves its first run aside into a buffer of this thread's, where the first runs
    // of one round's merges lie side by side: a merge's own buffer, taken and freed on a thread
    // of its own, would stay with that thread's allocator, for the memory of the process to grow
    // by it with every long search.
    std::vector<Place> aside(parts > 1 ? places.size() / 2 + std::size_t(parts) : 0);
    for (qsizetype width = 1; width < parts; width *= 2) {
        sideBySide((parts + 2 * width - 1) / (2 * width), [&](qsizetype merge) {
            const qsizetype first = merge * 2 * width;
            const qsizetype middle = std::min(first + width, parts);
            const qsizetype last = std::min(first + 2 * width, parts);
            Place *out = places.data() + bounds[first];
            Place *right = places.data() + bounds[middle];
            Place *const end = places.data() + bounds[last];
            // Before this merge's first run, the first runs of the round's earlier merges: each
            // at most one place more than its second run, so together at most half of the places
            // before this merge and one more for each merge.
            Place *left = aside.data() + (bounds[first] + 1) / 2 + merge;
            Place *const leftEnd = std::copy(out, right, left);
            while (left != leftEnd && right != end) {
                *out++ = before(*right, *left) ? *right++ : *left++;
            }
            std::copy(left, leftEnd, out);
        });
    }
    std::vector<quint32> order;
    order.reserve(places.size());
    for (const Place &place : places) {
        order.push_back(place.hit);
    }
    return order;
}

quint32 TextRanks::add(QStringView text)
{
    const auto known = m_numbers.constFind(text.toString());
    if (known != m_numbers.constEnd()) {
        return *known;
    }
    m_texts.append(text.toString());
    m_numbers.insert(m_texts.constLast(), quint32(m_texts.size() - 1));
    return quint32(m_texts.size() - 1);
}

std::vector<qint64> TextRanks::ranks() const
{
    std::vector<quint32> sorted(m_texts.size());
    for (quint32 i = 0; i < sorted.size(); ++i) {
        sorted[i] = i;
    }
    std::sort(sorted.begin(), sorted.end(),
              [this](quint32 a, quint32 b) { return m_texts.at(a).compare(m_texts.at(b), Qt::CaseInsensitive) < 0; });
    std::vector<qint64> ranks(m_texts.size());
    qint64 rank = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && m_texts.at(sorted[i - 1]).compare(m_texts.at(sorted[i]), Qt::CaseInsensitive) != 0) {
            ++rank;
        }
        ranks[sorted[i]] = rank;
    }
    return ranks;
}

qint64 stampDigits(QStringView stamp)
{
    qint64 digits = 0;
    for (const QChar character : stamp) {
        if (character.isDigit()) {
            digits = digits * 10 + character.digitValue();
        }
    }
    return digits;
}
