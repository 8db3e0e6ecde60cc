#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

// Names in the grids' order: letter case ignored for every letter (É and é, Σ and σ sort together,
// as the search matches them), not only for A to Z as the engine's NOCASE does; rows whose names
// fold alike keep the order of their IDs. The engine's index still delivers the rows nearly in
// order; this settles the letters it does not fold.
template <typename Row, typename NameOf, typename IdOf>
void sortByName(QList<Row> &rows, NameOf nameOf, IdOf idOf)
{
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(rows.size());
    for (qsizetype index = 0; index < rows.size(); ++index) {
        keys.append({nameOf(rows.at(index)).toCaseFolded(), index});
    }
    std::stable_sort(keys.begin(), keys.end(), [&](const auto &left, const auto &right) {
        const int order = left.first.compare(right.first);
        return order != 0 ? order < 0 : idOf(rows.at(left.second)) < idOf(rows.at(right.second));
    });
    QList<Row> sorted;
    sorted.reserve(rows.size());
    for (const auto &key : keys) {
        sorted.append(std::move(rows[key.second]));
    }
    rows = std::move(sorted);
}
