#pragma once

#include <QString>
#include <QStringView>

#include <array>

// What the search index and the name indexes are asked for a search's pattern.

// The printable ASCII characters whose letter case the index folds as the search does, by code.
const std::array<bool, 128> &indexedCharacters();

// The characters a name pattern begins with before its first wildcard, up to the first whose
// letter case the index does not fold as the search does; empty when there is none.
QString namePrefixOf(QStringView pattern);

// What the search index is asked for a pattern: for each of its runs of three or more characters
// whose letter case the index folds as the search does, trigrams that between them cover every
// character of the run, as an FTS5 query ("gam" AND "e 1" AND "234" AND "345" for "game 12345");
// empty when the pattern has none, and the rows are then read one by one.
QString indexQueryOf(QStringView pattern);
